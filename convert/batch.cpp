#include "convert/batch.h"

#include <algorithm>
#include <utility>

#include "convert/read_id.h"
#include "convert/text.h"
#include "identity/dayz_id.h"

namespace vessmark {

BatchConverter::BatchConverter(const ConvertOptions& options, BatchHooks hooks)
    : line_(options), hooks_(std::move(hooks)) {
    later_guids_.guids_later = static_cast<bool>(hooks_.guid_digests);
    later_guids_.dayz_later = static_cast<bool>(hooks_.dayz_digests);
    if (later_guids_.guids_later || later_guids_.dayz_later) line_.WriteGuidsLater(&later_guids_);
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
    line.reason = kGuidNeedsSearch;
    line.guid = guid;
    line.text = text;
    DigestLine(line, argument);
}

void BatchConverter::DayzLine(std::string_view text, const DayzBytes& dayz, bool argument) {
    LineResult line;
    line.kind = LineKind::Dayz;
    line.reason = kDayzNeedsSearch;
    line.dayz = dayz;
    line.text = text;
    DigestLine(line, argument);
}

void BatchConverter::DigestLine(LineResult line, bool argument) {
    line.text = TrimSpace(line.text);
    line.verdict = kNotAnId;
    if (!argument) ++result_.lines;
    Finish(line, argument ? 0 : result_.lines);
}

void BatchConverter::AnswerGuids(std::span<const std::optional<AccountNumber>> guid_accounts,
                                 std::span<const std::optional<AccountNumber>> dayz_accounts) {
    guid_answers_ = guid_accounts;
    dayz_answers_ = dayz_accounts;
    answering_guids_ = true;
    line_.ExplainNearGuids(true);
    next_guid_ = 0;
    next_dayz_ = 0;
}

// The line's result by reference: copied by value, it costs the batch more than cutting
// the line did.
void BatchConverter::Finish(const LineResult& line, std::uint64_t line_number) {
    LineResult looked_up;
    const LineResult* answered = &line;
    if (line.kind == LineKind::ProfileName) {
        looked_up = Resolve(line);
        answered = &looked_up;
    } else if (line.kind == LineKind::Guid || line.kind == LineKind::Dayz) {
        const ReadForm form = line.kind == LineKind::Guid ? ReadForm::Guid : ReadForm::Dayz;
        looked_up = AnswerDigest(line.text, form);
        looked_up.guid = line.guid;
        looked_up.dayz = line.dayz;
        looked_up.form = form;
        looked_up.guid_line = true;
        answered = &looked_up;
    }
    const LineResult& result = *answered;
    if (result.rejected()) {
        ++result_.rejected;
        if (result.kind == LineKind::Rejected && result.guid_line && !answering_guids_ &&
            hooks_.guid_message_reason) {
            // The output says what every front end says; the message adds what this one knows.
            LineResult told = result;
            told.reason = hooks_.guid_message_reason(result.form);
            AppendRejectionMessage(result_.messages, line_number, told);
        } else {
            AppendRejectionMessage(result_.messages, line_number, result);
        }
    }
    if (hooks_.on_line) hooks_.on_line(line_number, result);
    // A line writes at most one GUID and one DayZ id: a full group is written before the
    // next line.
    if (later_guids_.guids.count == kGuidGroup || later_guids_.dayz.count == kGuidGroup) {
        WriteLaterGuids();
    }
    if (hooks_.drain && (!result_.messages.empty() || result_.output.size() >= hooks_.drain_size)) {
        // A message goes out after the output before it, GUIDs and all.
        WriteLaterGuids();
        hooks_.drain(result_.output, result_.messages);
    }
}

void BatchConverter::WriteLaterGuids() {
    LaterGuids::Group& guids = later_guids_.guids;
    if (guids.count != 0) {
        hooks_.guid_digests(std::span(guids.id64, guids.count),
                            std::span(later_digests_, guids.count));
        for (std::size_t i = 0; i < guids.count; ++i) {
            WriteGuidHex(
                std::span<char, kGuidDigits>(result_.output.data() + guids.offset[i], kGuidDigits),
                later_digests_[i]);
        }
        guids.count = 0;
    }
    LaterGuids::Group& dayz = later_guids_.dayz;
    if (dayz.count != 0) {
        hooks_.dayz_digests(std::span(dayz.id64, dayz.count), std::span(later_dayz_, dayz.count));
        for (std::size_t i = 0; i < dayz.count; ++i) {
            WriteDayzId(std::span<char, kDayzIdLength>(result_.output.data() + dayz.offset[i],
                                                       kDayzIdLength),
                        later_dayz_[i]);
        }
        dayz.count = 0;
    }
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
    return line_.Found(line.text, parsed.id, ReadForm::ProfileName, out);
}

LineResult BatchConverter::AnswerDigest(std::string_view text, ReadForm form) {
    std::string& out = result_.output;
    const bool guid = form == ReadForm::Guid;
    if (!answering_guids_)
        return line_.Reject(text, kNotAnId, guid ? kGuidNeedsSearch : kDayzNeedsSearch, out);
    const auto answers = guid ? guid_answers_ : dayz_answers_;
    const std::size_t index = guid ? next_guid_++ : next_dayz_++;
    if (index >= answers.size() || !answers[index]) {
        return line_.Reject(text, kGuidNotFound, guid ? kNoAccountHasIt : kNoAccountHasDayzId, out);
    }
    const SteamIdParts id = SteamIdParts::Individual(*answers[index]);
    // The search covers account 0 too, which is no account: its digest was found, and
    // names none.
    if (!SteamIdProblem(id).empty()) {
        return line_.Reject(text, kGuidOfNoAccount,
                            guid ? kGuidOfAccountZero : kDayzIdOfAccountZero, out);
    }
    return line_.Found(text, id, form, out);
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
    std::optional<DayzBytes> dayz;
    if (!overlong) {
        const std::string_view text = TrimSpace(line);
        // A blank or comment line is never one; an argument is never blank.
        if (argument || (!text.empty() && text.front() != '#')) {
            guid = LineConverter::GuidOfText(text);
            if (!guid) dayz = LineConverter::DayzOfText(text);
        }
    }
    const Digest digest = guid ? Digest::Guid : dayz ? Digest::Dayz : Digest::None;
    kept_.push_back({text_.size(), line.size(), overlong, argument, digest});
    text_.append(line);
    if (guid) guids_.push_back(*guid);
    if (dayz) dayz_ids_.push_back(*dayz);
}

bool GuidBatch::Run(BatchConverter& converter, const Search& search) const {
    std::optional<std::vector<std::optional<AccountNumber>>> accounts;
    if (!guids_.empty() || !dayz_ids_.empty()) {
        accounts = search(guids_, dayz_ids_);
        if (!accounts) return false;
    }
    const std::span<const std::optional<AccountNumber>> all =
        accounts ? std::span<const std::optional<AccountNumber>>(*accounts)
                 : std::span<const std::optional<AccountNumber>>();
    const std::size_t guids = std::min(guids_.size(), all.size());
    Convert(converter, all.first(guids), all.subspan(guids));
    return true;
}

void GuidBatch::Convert(BatchConverter& converter,
                        std::span<const std::optional<AccountNumber>> guid_accounts,
                        std::span<const std::optional<AccountNumber>> dayz_accounts) const {
    converter.AnswerGuids(guid_accounts, dayz_accounts);
    std::size_t guid = 0;
    std::size_t dayz = 0;
    for (const Kept& line : kept_) {
        const std::string_view view(text_.data() + line.offset, line.size);
        if (line.digest == Digest::Guid) {
            converter.GuidLine(view, guids_[guid++], line.argument);
        } else if (line.digest == Digest::Dayz) {
            converter.DayzLine(view, dayz_ids_[dayz++], line.argument);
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
