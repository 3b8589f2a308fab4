#include "convert/input_lines.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "convert/text.h"

namespace vessmark {

namespace {

bool AllAsciiSpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsAsciiSpace);
}

constexpr bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

InputLines::InputLines(LineSink sink) : sink_(std::move(sink)) {
    line_.reserve(kMaxLine);
}

void InputLines::Feed(std::string_view bytes) {
    if (encoding_ == Encoding::Unknown) Detect(bytes);
    if (bytes.empty()) return;
    if (encoding_ == Encoding::Utf8) return Cut(bytes);
    FeedUtf16(bytes, false);
}

void InputLines::Finish() {
    switch (encoding_) {
        case Encoding::Unknown:
            // Too short to be a mark: the bytes are text.
            encoding_ = Encoding::Utf8;
            Cut(mark_);
            break;
        case Encoding::Utf8:
            break;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            FeedUtf16({}, true);
            break;
    }
    if (in_line_) EndLine();
}

// Takes bytes one at a time until they tell: a line typed at a terminal is answered as
// soon as it is there, however short.
void InputLines::Detect(std::string_view& bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kLeMark = "\xFF\xFE";
    constexpr std::string_view kBeMark = "\xFE\xFF";
    const auto starts = [this](std::string_view mark) {
        return mark.substr(0, std::min(mark_.size(), mark.size())) ==
               std::string_view(mark_).substr(0, mark.size());
    };
    while (!bytes.empty()) {
        mark_.push_back(bytes.front());
        bytes.remove_prefix(1);
        if (mark_.size() >= 2 && (starts(kLeMark) || starts(kBeMark))) {
            encoding_ = starts(kLeMark) ? Encoding::Utf16Le : Encoding::Utf16Be;
            return;
        }
        if (mark_.size() == 3 && starts(kUtf8Mark)) {
            encoding_ = Encoding::Utf8;
            return;
        }
        if (!starts(kUtf8Mark) && !starts(kLeMark) && !starts(kBeMark)) {
            encoding_ = Encoding::Utf8;
            Cut(mark_);
            return;
        }
    }
}

// Whole units only; a high surrogate at the end of a piece waits for its pair.
void InputLines::FeedUtf16(std::string_view bytes, bool end) {
    raw_.append(bytes);
    units_.resize(raw_.size() / 2);
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const auto first = static_cast<unsigned char>(raw_[2 * i]);
        const auto second = static_cast<unsigned char>(raw_[2 * i + 1]);
        units_[i] = static_cast<char16_t>(encoding_ == Encoding::Utf16Le ? first | second << 8
                                                                         : second | first << 8);
    }
    if (!end && !units_.empty() && IsHighSurrogate(units_.back())) units_.pop_back();
    raw_.erase(0, 2 * units_.size());
    // An unpaired surrogate becomes U+FFFD, and so does a lone last byte.
    std::string text = Utf16ToUtf8(units_);
    if (end && !raw_.empty()) {
        text.append("\xEF\xBF\xBD");
        raw_.clear();
    }
    Cut(text);
}

void InputLines::Cut(std::string_view text) {
    while (!text.empty()) {
        if (after_cr_) {
            after_cr_ = false;
            if (text.front() == '\n') {
                text.remove_prefix(1);
                continue;
            }
        }
        // Lines end at LF far more often than at a lone CR: memchr finds the LF, and the
        // short line before it is searched for a CR.
        std::size_t end = text.find('\n');
        const std::size_t cr = text.substr(0, end).find('\r');
        if (cr != std::string_view::npos) end = cr;
        if (end != std::string_view::npos && !in_line_) {
            // A whole line inside this piece goes to the sink in place, uncopied, when
            // it fits; it is judged exactly as Append would judge it.
            std::string_view line = text.substr(0, end);
            line.remove_prefix(static_cast<std::size_t>(
                std::find_if_not(line.begin(), line.end(), IsAsciiSpace) - line.begin()));
            if (line.size() < kMaxLine) {
                after_cr_ = text[end] == '\r';
                text.remove_prefix(end + 1);
                sink_(line, false);
                continue;
            }
        }
        Append(text.substr(0, end));
        if (end == std::string_view::npos) return;
        after_cr_ = text[end] == '\r';
        text.remove_prefix(end + 1);
        EndLine();
    }
}

// A line is judged overlong the moment its text, from its first character that is not
// white space, reaches kMaxLine bytes, however its bytes arrive, so that pieces of any
// size give the same lines.
void InputLines::Append(std::string_view piece) {
    if (piece.empty()) return;
    in_line_ = true;
    if (overlong_) {
        blank_tail_ = blank_tail_ && AllAsciiSpace(piece);
        return;
    }
    if (line_.empty()) {
        const auto text = std::find_if_not(piece.begin(), piece.end(), IsAsciiSpace);
        piece.remove_prefix(static_cast<std::size_t>(text - piece.begin()));
    }
    const std::size_t room = std::min(piece.size(), kMaxLine - line_.size());
    line_.append(piece.substr(0, room));
    piece.remove_prefix(room);
    if (line_.size() < kMaxLine) return;
    overlong_ = true;
    blank_tail_ = AllAsciiSpace(piece);
}

void InputLines::EndLine() {
    // Only white space past the head: the head holds the whole of the text.
    sink_(line_, overlong_ && !blank_tail_);
    line_.clear();
    in_line_ = false;
    overlong_ = false;
    blank_tail_ = true;
}

}  // namespace vessmark
