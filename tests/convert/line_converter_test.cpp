// The line converter: each format's output for an id, a rejected line, a blank and a
// comment line; the texts handed back for a look-up; the whole-text convenience and its
// CSV, as the page uses them.

#include "convert/line_converter.h"
#include "convert/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vessmark {
namespace {

// Feeds LineConverter single lines, and ConvertText and TextConverter whole byte sequences, then
// compares kinds, output and messages with texts spelled out in full. The expected output
// constants describe one id, account 12229257, as JSON, CSV and a table. The converter appends to
// the string its caller passes, so a test either clears that string between calls or expects the
// pieces joined. A profile name comes back from LineConverter for the caller to finish through
// Found or Reject, while ConvertText, which has no look-up, counts it as rejected.
constexpr std::string_view kId = "76561197972494985";
// The id64 is a quoted string because 76561197972494985 is above 2^53 (9007199254740992), where a
// reader that holds JSON numbers as doubles would round it; the account fits and stays a bare
// number. An individual gets no group key, and the line end is added by the test.
constexpr std::string_view kIdJson =
    R"({"input":"76561197972494985","account":12229257,"id64":"76561197972494985",)"
    R"("guid":"8d3cb34e5ac9dc18d1971fa3378d3c0c","steamid":"1:6114628",)"
    R"("profile":"http://steamcommunity.com/profiles/76561197972494985/",)"
    R"("steam2":"STEAM_0:1:6114628","steam3":"[U:1:12229257]","invite":"qpn-pmn",)"
    R"("friend":"ALQF4-BYCA","fivem":"steam:110000100ba9a89",)"
    R"("dayz":"zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=","type":"individual",)"
    R"("universe":"public","instance":1,"form":"id64"})";
// The row keeps all 18 cells: the empty one before "individual" is the group, which an individual
// lacks, and the empty last one is the error. The CR LF is part of this constant.
constexpr std::string_view kIdCsv =
    "76561197972494985,12229257,76561197972494985,8d3cb34e5ac9dc18d1971fa3378d3c0c,1:6114628,"
    "http://steamcommunity.com/profiles/76561197972494985/,STEAM_0:1:6114628,[U:1:12229257],"
    "qpn-pmn,ALQF4-BYCA,steam:110000100ba9a89,zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=,,"
    "individual,public,1,id64,\r\n";
// ConvertText puts this once before the first row, while a LineConverter used directly writes rows
// without it. The names must stay in the order of the cells in kIdCsv.
constexpr std::string_view kCsvHeader =
    "input,account,id64,guid,steamid,profile,steam2,steam3,invite,friend,fivem,dayz,group,type,"
    "universe,instance,form,error\r\n";
// The invite takes two rows here, the code and its link, where JSON and CSV hold the code alone.
constexpr std::string_view kTable =
    "UIDx32       12229257\n"
    "UIDx64       76561197972494985\n"
    "GUID:        8d3cb34e5ac9dc18d1971fa3378d3c0c\n"
    "Steam ID:    1:6114628\n"
    "Profile:     http://steamcommunity.com/profiles/76561197972494985/\n"
    "Steam2:      STEAM_0:1:6114628\n"
    "Steam3:      [U:1:12229257]\n"
    "Invite code: qpn-pmn\n"
    "Invite link: https://s.team/p/qpn-pmn\n"
    "Friend code: ALQF4-BYCA\n"
    "FiveM:       steam:110000100ba9a89\n"
    "DayZ:        zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=\n"
    "Type:        individual\n"
    "Universe:    public\n"
    "Instance:    1\n"
    "Read as:     id64\n";

// The field matters to OutputFormat::Field alone; the other formats write the whole id, so their
// callers leave it at its default.
ConvertOptions Format(OutputFormat format, IdField field = IdField::Guid) {
    return {format, field, {}};
}

// JSON, Field and CSV answer a blank, a comment and a rejection with a line of their own, so
// output line n still belongs to input line n. A table prints nothing for a rejection.
TEST(LineConverter, EachFormatsLinesForAnIdABlankAndARejection) {
    const struct {
        ConvertOptions options;
        std::string id, blank, comment, rejected;
    } cases[] = {
        {Format(OutputFormat::Json), std::string(kIdJson) + "\n", "null\n", "null\n",
         R"({"input":"nonsense","error":"expected an account number, a SteamID64, )"
         R"(STEAM_X:Y:Z, X:Y, [U:1:N], a profile address, an invite code or a friend code"})"
         "\n"},
        {Format(OutputFormat::Field, IdField::FriendCode), "ALQF4-BYCA\n", "\n", "\n", "\n"},
        {Format(OutputFormat::Table), std::string(kTable), "\n", "\n", ""},
        {Format(OutputFormat::Csv), std::string(kIdCsv), ",,,,,,,,,,,,,,,,,\r\n",
         "# a comment,,,,,,,,,,,,,,,,,\r\n",
         "nonsense,,,,,,,,,,,,,,,,,\"expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, "
         "[U:1:N], a profile address, an invite code or a friend code\"\r\n"},
    };
    for (const auto& c : cases) {
        LineConverter converter(c.options);
        std::string out;
        // The padding and the CR must be gone from the input that JSON and CSV repeat, as the
        // expected texts hold the bare id.
        EXPECT_EQ(converter.Line(std::string("  ").append(kId).append("\r"), out).kind,
                  LineKind::Converted);
        EXPECT_EQ(out, c.id);
        out.clear();
        EXPECT_EQ(converter.Line(" \t", out).kind, LineKind::Blank);
        EXPECT_EQ(out, c.blank);
        out.clear();
        // A comment has the same kind as a blank line, yet CSV keeps its text in the first cell.
        EXPECT_EQ(converter.Line("# a comment", out).kind, LineKind::Blank);
        EXPECT_EQ(out, c.comment);
        out.clear();
        const LineResult rejected = converter.Line("nonsense", out);
        EXPECT_EQ(rejected.kind, LineKind::Rejected);
        EXPECT_EQ(out, c.rejected);
    }
}

TEST(LineConverter, MessagesQuoteTheInputSafely) {
    LineConverter converter(Format(OutputFormat::Field, IdField::Steam2));
    std::string out;
    std::string messages;
    AppendRejectionMessage(messages, 7, converter.Line("[g:1:4]", out));
    // A raw ESC followed by ]0; would start a terminal's set-title sequence, so the message must
    // show it as the two characters \e.
    AppendRejectionMessage(messages, 0, converter.Argument("\x1b]0;x", out));
    EXPECT_EQ(messages,
              "line 7: '[g:1:4]': a clan id has no Steam2 form\n"
              "'\\e]0;x' is not a Steam account id: expected an account number, a SteamID64, "
              "STEAM_X:Y:Z, X:Y, [U:1:N], a profile address, an invite code or a friend code\n");
    // Both rejections still wrote their empty Field line, one from Line and one from Argument.
    EXPECT_EQ(out, "\n\n");
}

TEST(LineConverter, ProfileNamesAndGuidsAreLeftToTheCaller) {
    LineConverter converter(Format(OutputFormat::Json));
    std::string out;
    const LineResult name = converter.Line(" https://steamcommunity.com/id/gabe/ ", out);
    EXPECT_EQ(name.kind, LineKind::ProfileName);
    EXPECT_EQ(name.profile_name, "gabe");
    EXPECT_EQ(name.text, "https://steamcommunity.com/id/gabe/");
    const LineResult guid = converter.Line("8D3CB34E5AC9DC18D1971FA3378D3C0C", out);
    EXPECT_EQ(guid.kind, LineKind::Guid);
    EXPECT_EQ(guid.reason, kGuidNeedsSearch);
    EXPECT_EQ(converter.Line("id/a", out).kind, LineKind::Rejected);  // no name Steam gives
    // With 31 hex digits this is one short of a GUID, so it is a plain rejection and not handed
    // back.
    EXPECT_EQ(converter.Line("8d3cb34e5ac9dc18d1971fa3378d3c0", out).kind, LineKind::Rejected);
    out.clear();

    // Found completes the line once the caller knows the id: the output repeats the address as its
    // input, not the id64 that was looked up.
    EXPECT_EQ(
        converter.Found(name.text, SteamIdParts::Individual(12229257), ReadForm::ProfileName, out)
            .kind,
        LineKind::Converted);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test.
    EXPECT_EQ(out.rfind(R"({"input":"https://steamcommunity.com/id/gabe/","account":12229257,)", 0),
              0u);
    out.clear();
    // kUnresolved leaves the JSON in the usual error shape but changes the message below to "was
    // not resolved".
    const LineResult unresolved = converter.Reject(name.text, kUnresolved, "no profile", out);
    EXPECT_EQ(out, R"({"input":"https://steamcommunity.com/id/gabe/","error":"no profile"})"
                   "\n");
    std::string message;
    AppendRejectionMessage(message, 2, unresolved);
    EXPECT_EQ(message,
              "line 2: 'https://steamcommunity.com/id/gabe/' was not resolved: no profile\n");
}

TEST(LineConverter, AnOverlongLineIsQuotedByItsHead) {
    LineConverter converter(Format(OutputFormat::Json));
    std::string out;
    const LineResult result = converter.OverlongLine(std::string(100, 'x'), out);
    // The caller's word is enough here: 100 bytes are far below the limit named in the reason, and
    // the line is still rejected.
    EXPECT_TRUE(result.rejected());
    // The quote is cut to 79 letters and an ellipsis (three bytes in UTF-8), 80 characters in all.
    EXPECT_EQ(out, "{\"input\":\"" + std::string(79, 'x') +
                       "\xE2\x80\xA6\",\"error\":\"the line is longer than 65536 bytes, which no "
                       "id is\"}\n");
}

TEST(ConvertText, AWholeFileAsTheProgramConvertsStandardInput) {
    const std::string bytes =
        "\xEF\xBB\xBF"
        "76561197972494985\r\n\n# c\nid/gabe\n8d3cb34e5ac9dc18d1971fa3378d3c0c\n"
        "[g:1:4]";
    const ConvertedText text = ConvertText(bytes, Format(OutputFormat::Field, IdField::Steam2));
    // One line end for each of the six input lines: the id's, then five for the blank, the comment
    // and the three rejections.
    EXPECT_EQ(text.output, "STEAM_0:1:6114628\n\n\n\n\n\n");
    // The last line has no line end and still counts.
    EXPECT_EQ(text.lines, 6u);
    EXPECT_EQ(text.rejected, 3u);
    EXPECT_EQ(text.messages,
              "line 4: 'id/gabe' is not a Steam account id: a /id/ address is a profile's chosen "
              "name; --resolve looks it up on steamcommunity.com\n"
              "line 5: '8d3cb34e5ac9dc18d1971fa3378d3c0c' is not a Steam account id: a GUID "
              "names no account by itself; vessmark-id --find-guids searches every public account "
              "for it\n"
              "line 6: '[g:1:4]': a clan id has no Steam2 form\n");
}

TEST(ConvertText, CsvKeepsARowPerLineAndQuotesWhatItMust) {
    // The three bad rows each need different care: quotes and a comma, a leading = that a
    // spreadsheet would run as a formula, and bytes that cannot be shown.
    const ConvertedText text =
        ConvertText("76561197972494985\n\"a\",b\n=1+2\n\xFF\x01\n", Format(OutputFormat::Csv));
    const std::string reason =
        "\"expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile "
        "address, an invite code or a friend code\"";
    const std::string empty = ",,,,,,,,,,,,,,,,,";  // every field's column, then the error's
    // Inner quotes are doubled, =1+2 gets an apostrophe before it, and 0xFF and the control byte
    // 0x01 each become U+FFFD. The UTF-8 reason holds no comma and so goes unquoted.
    EXPECT_EQ(text.output, std::string(kCsvHeader) + std::string(kIdCsv) + "\"\"\"a\"\",b\"" +
                               empty + reason + "\r\n" + "\"'=1+2\"" + empty + reason + "\r\n" +
                               "\xEF\xBF\xBD\xEF\xBF\xBD" + empty + "the text is not UTF-8\r\n");
    EXPECT_EQ(text.rejected, 3u);
}

// The page feeds a file in pieces and takes the output as it goes: any cut of the bytes,
// inside a UTF-16 unit or a line end included, gives the whole text's output, and each
// line is seen once, in order, with its result.
TEST(TextConverter, PiecesOfAnySizeGiveTheWholeTextsOutput) {
    std::string bytes = "\xFF\xFE";
    // Each ASCII character becomes a UTF-16 little-endian unit, its own byte and then a zero,
    // after the FF FE mark.
    for (const char c : std::string_view("76561197972494985\r\nid/gabe\n\n[g:1:4]")) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    const ConvertOptions options = Format(OutputFormat::Json);
    const ConvertedText whole = ConvertText(bytes, options);
    // Sizes 1, 3 and 5 cut units in half; size 2 keeps them whole but parts the CR from its LF.
    for (std::size_t piece = 1; piece <= 5; ++piece) {
        std::vector<std::pair<std::size_t, LineKind>> seen;
        TextConverter converter(options,
                                {.on_line = [&](std::uint64_t number, const LineResult& line) {
                                    seen.emplace_back(number, line.kind);
                                }});
        std::string output;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            converter.Feed(std::string_view(bytes).substr(at, piece));
            output += converter.result().output;
            // Output gathers in the result, so without this clearing each piece would be added
            // again on the next round.
            converter.result().output.clear();
        }
        // The last line has no line end, so its result comes with Finish and the output must be
        // taken once more.
        converter.Finish();
        output += converter.result().output;
        EXPECT_EQ(output, whole.output) << "pieces of " << piece;
        // Messages were never cleared between pieces, so they hold the whole text's.
        EXPECT_EQ(converter.result().messages, whole.messages);
        const std::vector<std::pair<std::size_t, LineKind>> expected{{1, LineKind::Converted},
                                                                     {2, LineKind::Rejected},
                                                                     {3, LineKind::Blank},
                                                                     {4, LineKind::Converted}};
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
}  // namespace vessmark
