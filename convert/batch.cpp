#include "convert/batch.h"

#include <utility>

#include "convert/read_id.h"
#include "convert/text.h"

namespace vessmark {

BatchConverter::BatchConverter(const ConvertOptions& options, BatchHooks hooks)
    : line_(options), hooks_(std::move(hooks)) {
    if (hooks_.guid_digests) line_.WriteGuidsLater(&later_guids_);
}

void BatchConverter::Header() {
    line_.Header(result_.output);
}

void BatchConverter::Line(std::string_view line) {
    ++result_.lines;
    Finish(line_.Line(line, result_.output), result_.lines);
}

void BatchConverter::OverlongLine(std::string_view head) {
    ++result_.lines;
    Finish(line_.OverlongLine(head, result_.output), result_.lines);
}

void BatchConverter::Argument(std::string_view text) {
    Finish(line_.Argument(text, result_.output), 0);
}

void BatchConverter::GuidLine(std::string_view text, const GuidBytes& guid, bool argument) {
    LineResult line;
    line.kind = LineKind::Guid;
    line.text = TrimSpace(text);
    line.verdict = kNotAnId;
    line.reason = kGuidNeedsSearch;
    line.guid = guid;
    if (!argument) ++result_.lines;
    Finish(line, argument ? 0 : result_.lines);
}

void BatchConverter::AnswerGuids(std::span<const std::optional<AccountNumber>> accounts) {
    guid_answers_ = accounts;
    answering_guids_ = true;
    line_.ExplainNearGuids(true);
    next_guid_ = 0;
}

// The line's result by reference: copied by value, it costs the batch more than cutting
// the line did.
void BatchConverter::Finish(const LineResult& line, std::uint64_t line_number) {
    LineResult looked_up;
    const LineResult* answered = &line;
    if (line.kind == LineKind::ProfileName) {
        looked_up = Resolve(line);
        answered = &looked_up;
    } else if (line.kind == LineKind::Guid) {
        looked_up = AnswerGuid(line.text);
        looked_up.guid = line.guid;
        looked_up.guid_line = true;
        answered = &looked_up;
    }
    const LineResult& result = *answered;
    if (result.rejected()) {
        ++result_.rejected;
        if (result.kind == LineKind::Rejected && line.kind == LineKind::Guid && !answering_guids_ &&
            hooks_.guid_message_reason) {
            // The output says what every front end says; the message adds what this one knows.
            LineResult told = result;
            told.reason = hooks_.guid_message_reason();
            AppendRejectionMessage(result_.messages, line_number, told);
        } else {
            AppendRejectionMessage(result_.messages, line_number, result);
        }
    }
    if (hooks_.on_line) hooks_.on_line(line_number, result);
    // A line writes at most one GUID: a full group is written before the next line.
    if (later_guids_.count == kGuidGroup) WriteLaterGuids();
    if (hooks_.drain && (!result_.messages.empty() || result_.output.size() >= hooks_.drain_size)) {
        // A message goes out after the output before it, GUIDs and all.
        if (later_guids_.count != 0) WriteLaterGuids();
        hooks_.drain(result_.output, result_.messages);
    }
}

void BatchConverter::WriteLaterGuids() {
    const std::size_t count = later_guids_.count;
    hooks_.guid_digests(std::span(later_guids_.id64, count), std::span(later_digests_, count));
    for (std::size_t i = 0; i < count; ++i) {
        WriteGuidHex(std::span<char, kGuidDigits>(result_.output.data() + later_guids_.offset[i],
                                                  kGuidDigits),
                     later_digests_[i]);
    }
    later_guids_.count = 0;
}

LineResult BatchConverter::Resolve(const LineResult& line) {
    std::string& out = result_.output;
    if (!hooks_.resolve_profile) {
        return line_.Reject(line.text, kNotAnId, kProfileNameNeedsResolve, out);
    }
    const ProfileAnswer found = hooks_.resolve_profile(line.profile_name);
    if (!found.problem.empty()) return line_.Reject(line.text, kUnresolved, found.problem, out);
    const ParsedId parsed = SteamIdOfNumber(found.steam_id64);
    if (!parsed.ok()) return line_.Reject(line.text, kUnresolved, parsed.reason, out);
    return line_.Found(line.text, parsed.id, out);
}

LineResult BatchConverter::AnswerGuid(std::string_view text) {
    std::string& out = result_.output;
    if (!answering_guids_) return line_.Reject(text, kNotAnId, kGuidNeedsSearch, out);
    const std::size_t index = next_guid_++;
    if (index >= guid_answers_.size() || !guid_answers_[index]) {
        return line_.Reject(text, kGuidNotFound, kNoAccountHasIt, out);
    }
    const SteamIdParts id = SteamIdParts::Individual(*guid_answers_[index]);
    // The search covers account 0 too, which is no account: its GUID was found, and
    // names none.
    if (!SteamIdProblem(id).empty())
        return line_.Reject(text, kGuidOfNoAccount, kGuidOfAccountZero, out);
    return line_.Found(text, id, out);
}

BatchLines::BatchLines(BatchConverter& converter)
    : lines_([&converter](std::string_view line, bool overlong) {
          if (overlong) {
              converter.OverlongLine(line);
          } else {
              converter.Line(line);
          }
      }) {}

TextConverter::TextConverter(const ConvertOptions& options, BatchHooks hooks)
    : converter_(options, std::move(hooks)), lines_(converter_) {
    converter_.Header();
}

ConvertedText ConvertText(std::string_view bytes, const ConvertOptions& options) {
    TextConverter converter(options);
    converter.Feed(bytes);
    converter.Finish();
    return std::move(converter.result());
}

GuidBatch::GuidBatch()
    : lines_([this](std::string_view line, bool overlong) { Keep(line, overlong, false); }) {}

void GuidBatch::Argument(std::string_view text) {
    Keep(text, false, true);
}

void GuidBatch::Keep(std::string_view line, bool overlong, bool argument) {
    std::optional<GuidBytes> guid;
    if (!overlong) {
        const std::string_view text = TrimSpace(line);
        // A blank or comment line is never one; an argument is never blank.
        if (argument || (!text.empty() && text.front() != '#'))
            guid = LineConverter::GuidOfText(text);
    }
    kept_.push_back({text_.size(), line.size(), overlong, argument, guid.has_value()});
    text_.append(line);
    if (guid) guids_.push_back(*guid);
}

bool GuidBatch::Run(BatchConverter& converter, const Search& search) const {
    std::optional<std::vector<std::optional<AccountNumber>>> accounts;
    if (!guids_.empty()) {
        accounts = search(guids_);
        if (!accounts) return false;
    }
    Convert(converter, accounts ? std::span<const std::optional<AccountNumber>>(*accounts)
                                : std::span<const std::optional<AccountNumber>>());
    return true;
}

void GuidBatch::Convert(BatchConverter& converter,
                        std::span<const std::optional<AccountNumber>> accounts) const {
    converter.AnswerGuids(accounts);
    std::size_t guid = 0;
    for (const Kept& line : kept_) {
        const std::string_view view(text_.data() + line.offset, line.size);
        if (line.guid) {
            converter.GuidLine(view, guids_[guid++], line.argument);
        } else if (line.argument) {
            converter.Argument(view);
        } else if (line.overlong) {
            converter.OverlongLine(view);
        } else {
            converter.Line(view);
        }
    }
}

}  // namespace vessmark
