// The page's way into the converter: plain C functions over the module's memory. The
// page writes a piece of a file's bytes (or of the pasted text) into the input area and
// feeds it; the output of the chosen format gathers in the output area, which the page
// takes and clears; the first view_rows lines also go, every form of each, into the view
// area, for the page's table. Nothing here converts or writes a form: convert/ does,
// as for vessmark-id, so the page writes what the program writes, byte for byte. The
// GUID search's batch (vm_guids_*) is vessmark-id --find-guids' GuidBatch; the search
// itself is another module's (search_exports.cpp), one instance per worker.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/fields.h"
#include "convert/batch.h"
#include "convert/formats.h"
#include "convert/text.h"

namespace vessmark {
namespace {

// The page's downloads: the formats it offers, in the table's order.
constexpr std::size_t kDownloads = [] {
    std::size_t count = 0;
    while (count < kOutputFormats.size() && !kOutputFormats[count].download.empty()) ++count;
    return count;
}();
static_assert(kDownloads != 0 && kOutputFormats[0].format == OutputFormat::Field,
              "the first download is the GUIDs the page shows");
static_assert(
    [] {
        for (std::size_t i = kDownloads; i < kOutputFormats.size(); ++i) {
            if (!kOutputFormats[i].download.empty()) return false;
        }
        return true;
    }(),
    "the downloads come first in the table");

struct Session {
    std::optional<TextConverter> converter;
    std::size_t view_rows = 0;
    std::string input;  // the piece the page writes
    std::string view;
    std::size_t converted = 0;
    std::size_t rejected = 0;
    std::size_t guids = 0;  // GUID lines, answered or not
};

// The search's batch, beside the converter: the same bytes kept with their GUIDs, then
// every line converted with the accounts the page's workers found, as vessmark-id
// --find-guids converts them (GuidBatch, the code it runs).
struct GuidSession {
    std::optional<GuidBatch> batch;
    // One record a GUID, in the GUIDs' order: its account, and 1 where it was found.
    std::vector<std::uint32_t> answers;
    std::vector<std::optional<AccountNumber>> accounts;
    std::optional<BatchConverter> converter;
};

Session session;
GuidSession guid_session;
std::string captions;
std::string formats;

// One record a line, for the page's table: the input as a terminal would show it, a
// mark, then every form the table has (empty where the id's kind lacks it) or the reason.
// A GUID's line has 'g' after its mark.
void AppendViewRow(const LineResult& line) {
    std::string& view = session.view;
    AppendTerminalSafe(view, line.text);
    if (line.kind == LineKind::Blank) {
        view.append("\t-\n");
        return;
    }
    if (!line.has_id) {
        view.append(line.guid_line ? "\t!g\t" : "\t!\t").append(line.reason).push_back('\n');
        return;
    }
    const IdToWrite id(line.id, line.form);
    view.append(line.guid_line ? "\t+g" : "\t+");
    for (const IdFieldInfo& info : kIdFields) {
        const bool has = HasField(info.field, id);
        view.push_back('\t');
        if (has) AppendField(view, info.field, id, {});
        if (info.link_caption.empty()) continue;
        view.push_back('\t');
        if (has) AppendField(view.append(info.link_prefix), info.field, id, {});
    }
    view.push_back('\n');
}

void SeeLine(std::uint64_t number, const LineResult& line) {
    // A line rejected only for lacking the field written (--field guid of a clan id)
    // is an id all the same: the table shows its forms.
    if (line.has_id) ++session.converted;
    if (line.kind == LineKind::Rejected && !line.has_id) ++session.rejected;
    if (line.guid_line) ++session.guids;
    if (number <= session.view_rows) AppendViewRow(line);
}

// A new conversion's view and counts, the last one's converter gone: its options, in the
// format vm_formats lists at that index (0, the GUIDs, when out of range).
ConvertOptions Begin(std::uint32_t format, std::uint32_t view_rows) {
    guid_session.converter.reset();
    session.converter.reset();
    session.view.clear();
    session.view_rows = view_rows;
    session.converted = 0;
    session.rejected = 0;
    session.guids = 0;
    return DownloadOptions(kOutputFormats[format < kDownloads ? format : 0]);
}

BatchHooks Hooks() {
    return {.on_line = SeeLine};
}

// The output and counts of whichever conversion ran last.
ConvertedText* Result() {
    if (guid_session.converter) return &guid_session.converter->result();
    if (session.converter) return &session.converter->result();
    return nullptr;
}

}  // namespace
}  // namespace vessmark

using vessmark::guid_session;
using vessmark::session;

#define VESSMARK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The table's captions, tab-separated, in the view's order: the converter's table.
VESSMARK_EXPORT(vm_captions) const char* vm_captions() {
    using vessmark::captions;
    captions.clear();
    for (const vessmark::IdFieldInfo& info : vessmark::kIdFields) {
        if (!captions.empty()) captions.push_back('\t');
        captions.append(info.caption);
        if (!info.link_caption.empty()) captions.append("\t").append(info.link_caption);
    }
    return captions.data();
}
VESSMARK_EXPORT(vm_captions_size) std::size_t vm_captions_size() {
    return vessmark::captions.size();
}

// The page's downloads, one line each in their order, "name\tsuffix\tmime\n": a line's
// index is the format vm_begin takes.
VESSMARK_EXPORT(vm_formats) const char* vm_formats() {
    using vessmark::formats;
    formats.clear();
    for (std::size_t i = 0; i < vessmark::kDownloads; ++i) {
        const vessmark::OutputFormatInfo& info = vessmark::kOutputFormats[i];
        formats.append(info.download).append("\t").append(info.suffix).append("\t");
        formats.append(info.mime).append("\n");
    }
    return formats.data();
}
VESSMARK_EXPORT(vm_formats_size) std::size_t vm_formats_size() {
    return vessmark::formats.size();
}

// A new conversion in the format vm_formats lists at that index (0, the GUIDs, when out
// of range).
VESSMARK_EXPORT(vm_begin) void vm_begin(std::uint32_t format, std::uint32_t view_rows) {
    session.converter.emplace(vessmark::Begin(format, view_rows), vessmark::Hooks());
}

// An area for the next piece, of at least size bytes.
VESSMARK_EXPORT(vm_input) char* vm_input(std::size_t size) {
    session.input.resize(size);
    return session.input.data();
}

VESSMARK_EXPORT(vm_feed) void vm_feed(std::size_t size) {
    if (session.converter && size <= session.input.size()) {
        session.converter->Feed({session.input.data(), size});
    }
}

VESSMARK_EXPORT(vm_end) void vm_end() {
    if (session.converter) session.converter->Finish();
}

VESSMARK_EXPORT(vm_output) const char* vm_output() {
    vessmark::ConvertedText* result = vessmark::Result();
    return result != nullptr ? result->output.data() : "";
}
VESSMARK_EXPORT(vm_output_size) std::size_t vm_output_size() {
    vessmark::ConvertedText* result = vessmark::Result();
    return result != nullptr ? result->output.size() : 0;
}
// The output taken, and the messages too: the page shows each reason beside its line.
VESSMARK_EXPORT(vm_output_clear) void vm_output_clear() {
    vessmark::ConvertedText* result = vessmark::Result();
    if (result == nullptr) return;
    result->output.clear();
    result->messages.clear();
}
VESSMARK_EXPORT(vm_view) const char* vm_view() {
    return session.view.data();
}
VESSMARK_EXPORT(vm_view_size) std::size_t vm_view_size() {
    return session.view.size();
}
VESSMARK_EXPORT(vm_lines) std::size_t vm_lines() {
    vessmark::ConvertedText* result = vessmark::Result();
    return result != nullptr ? result->lines : 0;
}
VESSMARK_EXPORT(vm_converted) std::size_t vm_converted() {
    return session.converted;
}
VESSMARK_EXPORT(vm_rejected) std::size_t vm_rejected() {
    return session.rejected;
}
// The GUID lines of the last conversion, answered or not.
VESSMARK_EXPORT(vm_guid_lines) std::size_t vm_guid_lines() {
    return session.guids;
}

// The search's batch: the same bytes as the last conversion fed again through vm_input
// and vm_guids_feed, then vm_guids_end, which gives the number of GUIDs; their digests,
// 16 bytes each in input order, at vm_guids_digests; the DayZ ids' (vm_dayz_count), 32
// bytes each, at vm_dayz_digests.
VESSMARK_EXPORT(vm_guids_begin) void vm_guids_begin() {
    guid_session.converter.reset();
    guid_session.batch.reset();
    guid_session.answers.clear();
    guid_session.accounts.clear();
    guid_session.batch.emplace();
}
VESSMARK_EXPORT(vm_guids_feed) void vm_guids_feed(std::size_t size) {
    if (guid_session.batch && size <= session.input.size()) {
        guid_session.batch->Feed({session.input.data(), size});
    }
}
VESSMARK_EXPORT(vm_guids_end) std::size_t vm_guids_end() {
    if (!guid_session.batch) return 0;
    guid_session.batch->Finish();
    return guid_session.batch->guids().size();
}
VESSMARK_EXPORT(vm_guids_digests) const std::uint8_t* vm_guids_digests() {
    return guid_session.batch && !guid_session.batch->guids().empty()
               ? guid_session.batch->guids().front().data()
               : nullptr;
}
VESSMARK_EXPORT(vm_dayz_count) std::size_t vm_dayz_count() {
    return guid_session.batch ? guid_session.batch->dayz_ids().size() : 0;
}
VESSMARK_EXPORT(vm_dayz_digests) const std::uint8_t* vm_dayz_digests() {
    return guid_session.batch && !guid_session.batch->dayz_ids().empty()
               ? guid_session.batch->dayz_ids().front().data()
               : nullptr;
}
// Where the page writes the search's answers: two words a GUID, then a DayZ id, in their
// order, its account and 1 where one was found (0: no public account has it).
VESSMARK_EXPORT(vm_guids_answers) std::uint32_t* vm_guids_answers() {
    if (!guid_session.batch) return nullptr;
    guid_session.answers.assign(
        2 * (guid_session.batch->guids().size() + guid_session.batch->dayz_ids().size()), 0);
    return guid_session.answers.data();
}
// Every kept line converted in the format vm_formats lists at that index, the GUIDs
// answered from vm_guids_answers: the output, the view and the counts as vm_begin's
// conversion leaves them.
VESSMARK_EXPORT(vm_guids_convert)
void vm_guids_convert(std::uint32_t format, std::uint32_t view_rows) {
    if (!guid_session.batch) return;
    const vessmark::ConvertOptions options = vessmark::Begin(format, view_rows);
    std::vector<std::optional<vessmark::AccountNumber>>& accounts = guid_session.accounts;
    const std::size_t guids = guid_session.batch->guids().size();
    accounts.assign(guids + guid_session.batch->dayz_ids().size(), std::nullopt);
    for (std::size_t i = 0; i < accounts.size() && 2 * i + 1 < guid_session.answers.size(); ++i) {
        if (guid_session.answers[2 * i + 1] != 0) accounts[i] = guid_session.answers[2 * i];
    }
    vessmark::BatchConverter& converter =
        guid_session.converter.emplace(options, vessmark::Hooks());
    converter.Header();
    const std::span<const std::optional<vessmark::AccountNumber>> all(accounts);
    guid_session.batch->Convert(converter, all.first(guids), all.subspan(guids));
}
