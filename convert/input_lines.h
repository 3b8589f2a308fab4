#pragma once
// Bytes, fed in pieces of any size, cut into lines of UTF-8 text: UTF-8 with or without
// its byte-order mark, or UTF-16 with its mark (PowerShell's redirection, Notepad's
// "Unicode") turned into UTF-8; lines end at LF, and the CR of a CRLF stays on the line
// for TrimSpace to drop. Portable, no platform calls.
//
// Memory stays bounded whatever the input: of a line longer than kMaxLine only the first
// kMaxLine bytes are kept, and white space before a line's text is dropped as it comes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vessmark {

// No written id comes near it; a longer line is cut and reported as too long.
inline constexpr std::size_t kMaxLine = std::size_t{1} << 16;

class InputLines {
  public:
    // A line without its line end. overlong: only its first kMaxLine bytes are given, and
    // more than white space followed them.
    using LineSink = std::function<void(std::string_view line, bool overlong)>;

    explicit InputLines(LineSink sink);

    // Hands on every line the bytes complete.
    void Feed(std::string_view bytes);
    // The end of the input: a last line without its line end is handed on too.
    void Finish();

  private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };

    void Detect(std::string_view& bytes);
    void FeedUtf16(std::string_view bytes, bool end);
    void Cut(std::string_view text);
    void Append(std::string_view piece);
    void EndOverlong();

    LineSink sink_;
    Encoding encoding_ = Encoding::Unknown;
    std::string mark_;        // the first bytes, until they tell the encoding
    std::string raw_;         // UTF-16 bytes not yet made whole units
    std::u16string units_;    // reused for each piece of UTF-16
    std::string line_;        // the line so far, at most kMaxLine bytes
    bool overlong_ = false;   // line_ is the head of a longer line; the rest is dropped
    bool blank_tail_ = true;  // and all of the rest so far is white space
};

}  // namespace vessmark
