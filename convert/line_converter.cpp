#include "convert/line_converter.h"

#include <utility>

#include "convert/input_lines.h"
#include "convert/read_id.h"
#include "convert/text.h"

namespace vessmark {

namespace {

constexpr std::string_view kOverlong = "the line is longer than 65536 bytes, which no id is";
static_assert(kMaxLine == 65536, "kOverlong names the limit");

// A spreadsheet's line end, as RFC 4180 has it.
constexpr std::string_view kCsvLineEnd = "\r\n";

// Every field's column left empty, up to the error's.
void AppendCsvEmptyFields(std::string& out) {
    out.append(kIdFields.size() + 1, ',');
}

LineResult Result(LineKind kind, std::string_view text, std::string_view verdict = {},
                  std::string_view reason = {}) {
    LineResult result;
    result.kind = kind;
    result.text = text;
    result.verdict = verdict;
    result.reason = reason;
    return result;
}

}  // namespace

LineConverter::LineConverter(const ConvertOptions& options) : options_(options) {}

LineResult LineConverter::Line(std::string_view line, std::string& out) {
    const std::string_view text = TrimSpace(line);
    if (!text.empty() && text.front() != '#') return Convert(text, out);
    switch (options_.format) {
        case OutputFormat::Json:
            out.append("null\n");
            break;
        case OutputFormat::Csv:
            AppendCsvField(out, text);
            AppendCsvEmptyFields(out);
            out.append(kCsvLineEnd);
            break;
        case OutputFormat::Table:
        case OutputFormat::Field:
            out.push_back('\n');
            break;
    }
    return Result(LineKind::Blank, text);
}

LineResult LineConverter::OverlongLine(std::string_view head, std::string& out) {
    LineResult result = Result(LineKind::Rejected, TrimSpace(head), kNotAnId, kOverlong);
    result.cut = true;
    return Rejected(result, out);
}

LineResult LineConverter::Argument(std::string_view text, std::string& out) {
    return Convert(TrimSpace(text), out);
}

LineResult LineConverter::Convert(std::string_view text, std::string& out) {
    const ParsedId parsed = ParseSteamId(text);
    if (parsed.ok()) return Found(text, parsed.id, out);
    // Profile names and GUIDs are looked at only when nothing else took the text, so the
    // batch's ids cost nothing more.
    const ProfileNameMatch name = MatchProfileName(text);
    if (name.matched) {
        if (!name.reason.empty()) {
            return Rejected(Result(LineKind::Rejected, text, kNotAnId, name.reason), out);
        }
        LineResult result = Result(LineKind::ProfileName, text);
        result.profile_name = name.name;
        return result;
    }
    if (IsGuidText(text)) return Result(LineKind::Guid, text, kNotAnId, kGuidNeedsSearch);
    return Rejected(Result(LineKind::Rejected, text, kNotAnId, parsed.reason), out);
}

LineResult LineConverter::Found(std::string_view text, const SteamIdParts& id, std::string& out) {
    const FormatOptions& format = options_.format_options;
    switch (options_.format) {
        case OutputFormat::Table:
            if (tables_++ != 0) out.push_back('\n');
            AppendTable(out, id, format);
            break;
        case OutputFormat::Json:
            out.append("{\"input\":");
            AppendJsonString(out, text);
            AppendJsonIdFields(out, id, format);
            out.append("}\n");
            break;
        case OutputFormat::Field:
            reason_.clear();
            if (AppendMissingFieldReason(reason_, options_.field, id)) {
                return Rejected(Result(LineKind::Rejected, text, {}, reason_), out);
            }
            AppendField(out, options_.field, id, format);
            out.push_back('\n');
            break;
        case OutputFormat::Csv:
            AppendCsvField(out, text);
            for (const IdFieldInfo& info : kIdFields) {
                out.push_back(',');
                // Every value is ASCII without commas or quotes: nothing to quote.
                if (HasField(info.field, id)) AppendField(out, info.field, id, format);
            }
            out.push_back(',');
            out.append(kCsvLineEnd);
            break;
    }
    return Result(LineKind::Converted, text);
}

LineResult LineConverter::Reject(std::string_view text, std::string_view verdict,
                                 std::string_view reason, std::string& out) {
    return Rejected(Result(LineKind::Rejected, text, verdict, reason), out);
}

LineResult LineConverter::Rejected(LineResult result, std::string& out) {
    result.kind = LineKind::Rejected;
    // The head of an overlong line is quoted as long as its message shows it.
    const auto append_input = [&](auto&& append) {
        if (!result.cut) return append(out, result.text);
        std::string head(result.text.substr(0, PrefixOfChars(result.text, kQuoteLimit - 1)));
        append(out, head.append(kEllipsis));
    };
    switch (options_.format) {
        case OutputFormat::Table:
            // A table has no line per input to keep.
            break;
        case OutputFormat::Json:
            out.append("{\"input\":");
            append_input(AppendJsonString);
            out.append(",\"error\":");
            AppendJsonString(out, result.reason);
            out.append("}\n");
            break;
        case OutputFormat::Field:
            out.push_back('\n');
            break;
        case OutputFormat::Csv:
            append_input(AppendCsvField);
            AppendCsvEmptyFields(out);
            AppendCsvField(out, result.reason);
            out.append(kCsvLineEnd);
            break;
    }
    return result;
}

void AppendRejectionMessage(std::string& out, std::uint64_t line_number, const LineResult& line) {
    if (line_number != 0) out.append("line ").append(std::to_string(line_number)).append(": ");
    out.push_back('\'');
    AppendTerminalSafe(out, line.text);
    out.push_back('\'');
    out.append(line.verdict).append(": ").append(line.reason).push_back('\n');
}

void AppendCsvHeader(std::string& out) {
    out.append("input");
    for (const IdFieldInfo& info : kIdFields) out.append(",").append(info.name);
    out.append(",error").append(kCsvLineEnd);
}

ConvertedText ConvertText(std::string_view bytes, const ConvertOptions& options) {
    TextConverter converter(options);
    converter.Feed(bytes);
    converter.Finish();
    return std::move(converter.result());
}

TextConverter::TextConverter(const ConvertOptions& options, LineObserver on_line)
    : converter_(options),
      on_line_(std::move(on_line)),
      lines_([this](std::string_view line, bool overlong) { Line(line, overlong); }) {
    if (options.format == OutputFormat::Csv) AppendCsvHeader(result_.output);
}

void TextConverter::Feed(std::string_view bytes) {
    lines_.Feed(bytes);
}

void TextConverter::Finish() {
    lines_.Finish();
}

void TextConverter::Line(std::string_view line, bool overlong) {
    ++result_.lines;
    LineResult done = overlong ? converter_.OverlongLine(line, result_.output)
                               : converter_.Line(line, result_.output);
    if (done.kind == LineKind::ProfileName) {
        done = converter_.Reject(done.text, kNotAnId, kProfileNameNeedsResolve, result_.output);
    } else if (done.kind == LineKind::Guid) {
        done = converter_.Reject(done.text, kNotAnId, kGuidNeedsSearch, result_.output);
    }
    if (done.rejected()) {
        ++result_.rejected;
        AppendRejectionMessage(result_.messages, result_.lines, done);
    }
    if (on_line_) on_line_(result_.lines, done);
}

}  // namespace vessmark
