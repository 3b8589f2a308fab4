#pragma once
// One input line (or one id given on its own) in, its output appended to a caller's
// buffer: the table, a JSON line, one field, or a CSV row. Bad input is an answer, never
// an exception: a rejected line says why, and keeps its line of output where the format
// has one per input line. Nothing is allocated for a line that converts.
//
// Texts that name an account without holding its id, a profile's chosen name and a GUID,
// are handed back to the caller, which looks them up (Found) or rejects them (Reject).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "convert/fields.h"
#include "convert/input_lines.h"
#include "identity/identity.h"

namespace vessmark {

enum class OutputFormat {
    Table,  // every form, one "Caption  value" row each; a blank line between ids
    Json,   // one JSON object per line (JSON Lines), null for an empty or comment line
    Field,  // one form per line, an empty line for a line without it
    Csv,    // one row per line under CsvHeader's columns
};

struct ConvertOptions {
    OutputFormat format = OutputFormat::Table;
    IdField field = IdField::Guid;  // OutputFormat::Field's
    FormatOptions format_options;
};

// What joins "'<input>'" to the reason in a message.
inline constexpr std::string_view kNotAnId = " is not a Steam account id";
inline constexpr std::string_view kUnresolved = " was not resolved";

enum class LineKind {
    Converted,    // its output is appended
    Blank,        // empty, or a comment (#...): its empty output is appended
    Rejected,     // its output, if the format has one per line, is appended
    ProfileName,  // a /id/ address: nothing is appended until Found or Reject
    Guid,         // 32 hex digits: nothing is appended until Found or Reject
};

struct LineResult {
    LineKind kind = LineKind::Blank;
    // The line without the white space around it: the input quoted in the output and in
    // messages.
    std::string_view text;
    // Rejected: verdict and reason, for "'<text>'<verdict>: <reason>". Guid: what a
    // front end that does not search says of it (it is no id's form).
    std::string_view verdict;
    std::string_view reason;
    std::string_view profile_name;  // ProfileName: the name to look up
    bool cut = false;               // the text is the head of an overlong line
    bool rejected() const { return kind == LineKind::Rejected; }
};

class LineConverter {
  public:
    explicit LineConverter(const ConvertOptions& options);

    // A line of input: an empty line and a comment give their empty output.
    LineResult Line(std::string_view line, std::string& out);
    // A line of which only its first bytes were kept (InputLines' overlong).
    LineResult OverlongLine(std::string_view head, std::string& out);
    // An id given on its own (a command-line argument): never blank.
    LineResult Argument(std::string_view text, std::string& out);

    // A ProfileName or Guid line the caller has looked up: text is LineResult::text.
    LineResult Found(std::string_view text, const SteamIdParts& id, std::string& out);
    // A ProfileName or Guid line the caller could not, or would not, look up.
    LineResult Reject(std::string_view text, std::string_view verdict, std::string_view reason,
                      std::string& out);

  private:
    LineResult Convert(std::string_view text, std::string& out);
    LineResult Rejected(LineResult result, std::string& out);

    ConvertOptions options_;
    std::uint64_t tables_ = 0;
    std::string reason_;  // a reason built for the line, "a clan id has no Steam2 form"
};

// "line N: '<text>'<verdict>: <reason>\n", the text quoted safe for a terminal and cut
// to kQuoteLimit characters; without "line N: " when line_number is 0.
void AppendRejectionMessage(std::string& out, std::uint64_t line_number, const LineResult& line);

// The CSV header row: input, every field's name, error.
void AppendCsvHeader(std::string& out);

// The whole of a text, such as a file's bytes, converted line by line as vessmark-id
// converts standard input without --resolve: profile names and GUIDs are rejected with
// the reasons it gives them. A CSV starts with its header row.
struct ConvertedText {
    std::string output;
    std::string messages;  // AppendRejectionMessage's, one per rejected line
    std::size_t lines = 0;
    std::size_t rejected = 0;
};
ConvertedText ConvertText(std::string_view bytes, const ConvertOptions& options);

// ConvertText in pieces, for a caller that shows its progress or each line (the page):
// Feed the bytes as they come and Finish at the end; the output and the messages gather
// in result(), for the caller to take and clear whenever it likes. on_line, when given,
// sees each line's result, numbered from 1, after its output is appended.
class TextConverter {
  public:
    using LineObserver = std::function<void(std::size_t line_number, const LineResult& line)>;

    explicit TextConverter(const ConvertOptions& options, LineObserver on_line = {});
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    void Feed(std::string_view bytes);
    void Finish();
    ConvertedText& result() { return result_; }

  private:
    void Line(std::string_view line, bool overlong);

    ConvertedText result_;
    LineConverter converter_;
    LineObserver on_line_;
    InputLines lines_;
};

}  // namespace vessmark
