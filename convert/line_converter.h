#pragma once
// One input line (or one id given on its own) in, its output appended to a caller's
// buffer: the table, a JSON line, one field, or a CSV row. Bad input is an answer, never
// an exception: a rejected line says why, and keeps its line of output where the format
// has one per input line. Nothing is allocated for a line that converts.
//
// Texts that name an account without holding its id, a profile's chosen name, a GUID and
// a DayZ id, are handed back to the caller, which looks them up (Found) or rejects them
// (Reject). Every line is read once: its result carries the id (or the digest) it was
// read as, and the form, for the caller to use without reading the text again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/fields.h"
#include "convert/formats.h"
#include "identity/identity.h"

namespace vessmark {

// What joins "'<input>'" to the reason in a message.
inline constexpr std::string_view kNotAnId = " is not a Steam account id";
inline constexpr std::string_view kUnresolved = " was not resolved";

enum class LineKind {
    Converted,    // its output is appended
    Blank,        // empty, or a comment (#...): its empty output is appended
    Rejected,     // its output, if the format has one per line, is appended
    ProfileName,  // a /id/ address: nothing is appended until Found or Reject
    Guid,         // 32 hex digits: nothing is appended until Found or Reject
    Dayz,         // a DayZ id: nothing is appended until Found or Reject
};

struct LineResult {
    LineKind kind = LineKind::Blank;
    // The line without the white space around it: the input quoted in the output and in
    // messages.
    std::string_view text;
    // Rejected: verdict and reason, for "'<text>'<verdict>: <reason>". Guid and Dayz:
    // what a front end that does not search says of it (it is no id's form).
    std::string_view verdict;
    std::string_view reason;
    std::string_view profile_name;  // ProfileName: the name to look up
    // The id the line was read as (or looked up as): Converted, and Rejected only for
    // lacking the form written (--field steam2 of a clan id).
    SteamIdParts id;
    ReadForm form = ReadForm::Account;  // with has_id: what the text was read as
    GuidBytes guid{};     // Guid, and guid_line of a GUID: the digest its digits write
    DayzBytes dayz{};     // Dayz, and guid_line of a DayZ id: its digest
    bool has_id = false;  // id holds the line's id
    // A GUID's or DayZ id's line as a front end sees it once answered (found, rejected,
    // or not searched; form tells which): the page marks such lines and counts them for
    // its search.
    bool guid_line = false;
    bool cut = false;  // the text is the head of an overlong line
    bool rejected() const { return kind == LineKind::Rejected; }
};

class LineConverter {
  public:
    explicit LineConverter(const ConvertOptions& options);

    // A line of input: an empty line and a comment give their empty output.
    LineResult Line(std::string_view line, std::string& out);
    // A line of which only its first bytes were kept (InputLines' overlong).
    LineResult OverlongLine(std::string_view head, std::string& out);
    // Before the first line: the format's header, if it has one (CSV's row of names).
    void Header(std::string& out) const;
    // An id given on its own (a command-line argument): never blank.
    LineResult Argument(std::string_view text, std::string& out);

    // A ProfileName, Guid or Dayz line the caller has looked up as this form: text is
    // LineResult::text.
    LineResult Found(std::string_view text, const SteamIdParts& id, ReadForm form,
                     std::string& out);
    // A ProfileName, Guid or Dayz line the caller could not, or would not, look up.
    LineResult Reject(std::string_view text, std::string_view verdict, std::string_view reason,
                      std::string& out);

    // GUIDs and DayZ ids are searched for: a text that looks meant as one says what one
    // looks like.
    void ExplainNearGuids(bool on) { explain_near_guids_ = on; }
    // Each GUID written from now on is a placeholder noted in later (null: written at once),
    // for the caller to fill in.
    void WriteGuidsLater(LaterGuids* later) { later_guids_ = later; }

    // Whether a line's text (trimmed, not blank) is a GUID's, and its digest: what Line
    // would hand back as a Guid, told without converting anything else.
    static std::optional<GuidBytes> GuidOfText(std::string_view text);
    // The same for a DayZ id (Line's Dayz).
    static std::optional<DayzBytes> DayzOfText(std::string_view text);

  private:
    LineResult Convert(std::string_view text, std::string& out);
    LineResult Rejected(LineResult result, std::string& out);

    ConvertOptions options_;
    const FormatWriter& writer_;
    std::uint64_t tables_ = 0;
    bool explain_near_guids_ = false;
    LaterGuids* later_guids_ = nullptr;
    std::string reason_;  // a reason built for the line, "a clan id has no Steam2 form"
};

// "line N: '<text>'<verdict>: <reason>\n", the text quoted safe for a terminal and cut
// to kQuoteLimit characters; without "line N: " when line_number is 0.
void AppendRejectionMessage(std::string& out, std::uint64_t line_number, const LineResult& line);

}  // namespace vessmark
