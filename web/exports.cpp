// The page's way into the converter: plain C functions over the module's memory. The
// page writes a piece of a file's bytes (or of the pasted text) into the input area and
// feeds it; the output of the chosen format gathers in the output area, which the page
// takes and clears; the first view_rows lines also go, every form of each, into the view
// area, for the page's table. Nothing here converts or writes a form: convert/ does,
// as for vessmark-id, so the page writes what the program writes, byte for byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/fields.h"
#include "convert/line_converter.h"
#include "convert/read_id.h"
#include "convert/text.h"

namespace vessmark {
namespace {

// The page's download buttons, in its order.
constexpr ConvertOptions kFormats[] = {
    {OutputFormat::Field, IdField::Guid, {}},  // "GUIDs": vessmark-id --field guid
    {OutputFormat::Json, IdField::Guid, {}},   // "JSON Lines": vessmark-id --json
    {OutputFormat::Csv, IdField::Guid, {}},    // "CSV"
};

struct Session {
    std::optional<TextConverter> converter;
    std::size_t view_rows = 0;
    std::string input;  // the piece the page writes
    std::string view;
    std::size_t converted = 0;
    std::size_t rejected = 0;
};

Session session;
std::string captions;

// One record a line, for the page's table: the input as a terminal would show it, a
// mark, then every form the table has (empty where the id's kind lacks it) or the reason.
void AppendViewRow(const LineResult& line, bool is_id) {
    std::string& view = session.view;
    AppendTerminalSafe(view, line.text);
    if (line.kind == LineKind::Blank) {
        view.append("\t-\n");
        return;
    }
    if (!is_id) {
        view.append("\t!\t").append(line.reason).push_back('\n');
        return;
    }
    const SteamIdParts id = ParseSteamId(line.text).id;
    view.append("\t+");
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

void SeeLine(std::size_t number, const LineResult& line) {
    // A line rejected only for lacking the field written (--field guid of a clan id)
    // is an id all the same: the table shows its forms.
    const bool is_id = line.kind == LineKind::Converted ||
                       (line.kind == LineKind::Rejected && line.verdict != kNotAnId);
    if (is_id) ++session.converted;
    if (line.kind == LineKind::Rejected && !is_id) ++session.rejected;
    if (number <= session.view_rows) AppendViewRow(line, is_id);
}

}  // namespace
}  // namespace vessmark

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

// A new conversion: format 0 GUIDs, 1 JSON Lines, 2 CSV (kFormats).
VESSMARK_EXPORT(vm_begin) void vm_begin(std::uint32_t format, std::uint32_t view_rows) {
    session.converter.reset();
    session.view.clear();
    session.view_rows = view_rows;
    session.converted = 0;
    session.rejected = 0;
    const std::size_t chosen = format < std::size(vessmark::kFormats) ? format : 0;
    session.converter.emplace(vessmark::kFormats[chosen], vessmark::SeeLine);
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
    return session.converter ? session.converter->result().output.data() : "";
}
VESSMARK_EXPORT(vm_output_size) std::size_t vm_output_size() {
    return session.converter ? session.converter->result().output.size() : 0;
}
// The output taken, and the messages too: the page shows each reason beside its line.
VESSMARK_EXPORT(vm_output_clear) void vm_output_clear() {
    if (!session.converter) return;
    session.converter->result().output.clear();
    session.converter->result().messages.clear();
}
VESSMARK_EXPORT(vm_view) const char* vm_view() {
    return session.view.data();
}
VESSMARK_EXPORT(vm_view_size) std::size_t vm_view_size() {
    return session.view.size();
}
VESSMARK_EXPORT(vm_lines) std::size_t vm_lines() {
    return session.converter ? session.converter->result().lines : 0;
}
VESSMARK_EXPORT(vm_converted) std::size_t vm_converted() {
    return session.converted;
}
VESSMARK_EXPORT(vm_rejected) std::size_t vm_rejected() {
    return session.rejected;
}
