#include "convert/line_converter.h"

#include <utility>

#include "convert/input_lines.h"
#include "convert/read_id.h"
#include "convert/text.h"

namespace vessmark {

namespace {

constexpr std::string_view kOverlong = "the line is longer than 65536 bytes, which no id is";
static_assert(kMaxLine == 65536, "kOverlong names the limit");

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

LineConverter::LineConverter(const ConvertOptions& options)
    : options_(options), writer_(InfoOf(options.format).writer) {}

void LineConverter::Header(std::string& out) const {
    if (writer_.header != nullptr) writer_.header(out);
}

LineResult LineConverter::Line(std::string_view line, std::string& out) {
    const std::string_view text = TrimSpace(line);
    if (!text.empty() && text.front() != '#') return Convert(text, out);
    writer_.blank(out, text);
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

std::optional<GuidBytes> LineConverter::GuidOfText(std::string_view text) {
    text = TrimSpace(text);
    // Digits alone could be an id's: only a text no form reads is a GUID's.
    if (!IsGuidText(text) || ParseSteamId(text).ok()) return std::nullopt;
    return ParseGuidHex(text);
}

std::optional<DayzBytes> LineConverter::DayzOfText(std::string_view text) {
    // Its length first: a batch's ids are read once, not twice.
    const std::optional<DayzBytes> dayz = vessmark::DayzOfText(text);
    if (!dayz || ParseSteamId(text).ok()) return std::nullopt;
    return dayz;
}

LineResult LineConverter::Convert(std::string_view text, std::string& out) {
    const ParsedId parsed = ParseSteamId(text);
    if (parsed.ok()) return Found(text, parsed.id, parsed.form, out);
    // Profile names and digests are looked at only when nothing else took the text, so
    // the batch's ids cost nothing more. A DayZ id first: "id/" and 40 characters is one
    // in the standard alphabet, and too long for a profile name.
    if (const std::optional<DayzBytes> dayz = vessmark::DayzOfText(text)) {
        LineResult result = Result(LineKind::Dayz, text, kNotAnId, kDayzNeedsSearch);
        result.dayz = *dayz;
        return result;
    }
    const ProfileNameMatch name = MatchProfileName(text);
    if (name.matched) {
        if (!name.reason.empty()) {
            return Rejected(Result(LineKind::Rejected, text, kNotAnId, name.reason), out);
        }
        LineResult result = Result(LineKind::ProfileName, text);
        result.profile_name = name.name;
        return result;
    }
    if (const std::optional<GuidBytes> guid =
            IsGuidText(text) ? ParseGuidHex(text) : std::nullopt) {
        LineResult result = Result(LineKind::Guid, text, kNotAnId, kGuidNeedsSearch);
        result.guid = *guid;
        return result;
    }
    std::string_view reason = parsed.reason;
    if (explain_near_guids_) {
        if (const std::string_view near = NearGuidProblem(text); !near.empty()) {
            reason = near;
        } else if (const std::string_view near_dayz = NearDayzProblem(text); !near_dayz.empty()) {
            reason = near_dayz;
        }
    }
    return Rejected(Result(LineKind::Rejected, text, kNotAnId, reason), out);
}

LineResult LineConverter::Found(std::string_view text, const SteamIdParts& id, ReadForm form,
                                std::string& out) {
    reason_.clear();
    LineResult result = Result(LineKind::Converted, text);
    result.id = id;
    result.form = form;
    result.has_id = true;
    if (!writer_.id(out, text, {id, form}, {options_, tables_, later_guids_}, reason_)) {
        result.reason = reason_;
        return Rejected(result, out);
    }
    ++tables_;
    return result;
}

LineResult LineConverter::Reject(std::string_view text, std::string_view verdict,
                                 std::string_view reason, std::string& out) {
    return Rejected(Result(LineKind::Rejected, text, verdict, reason), out);
}

LineResult LineConverter::Rejected(LineResult result, std::string& out) {
    result.kind = LineKind::Rejected;
    // The head of an overlong line is quoted as long as its message shows it.
    if (!result.cut || !InfoOf(options_.format).quotes_rejected_input) {
        writer_.rejected(out, result.text, result.reason);
    } else {
        std::string head(result.text.substr(0, PrefixOfChars(result.text, kQuoteLimit - 1)));
        writer_.rejected(out, head.append(kEllipsis), result.reason);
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

}  // namespace vessmark
