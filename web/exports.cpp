// The page's way into the converter: plain C functions over the module's memory. The
// page writes a chunk of a file's bytes (or of the pasted text) into the input area and
// feeds it; the converter's output for the chosen format gathers in the output area,
// which the page takes and clears; the first view_rows lines also go, every form of
// each, into the view area, for the page's table. Nothing here converts: every line
// goes through the converter's own reading and writing, so the page writes what
// vessmark-id writes, byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "idtool/steamid.h"
#include "idtool/text.h"

namespace vessmark {
namespace {

enum class Format : std::uint32_t { Guids = 0, JsonLines = 1, Csv = 2 };

struct Session {
    Format format = Format::Guids;
    std::uint32_t view_rows = 0;
    std::string input;    // the chunk the page writes
    std::string pending;  // a line not yet ended
    std::string output;
    std::string view;
    std::uint32_t lines = 0;
    std::uint32_t converted = 0;
    std::uint32_t rejected = 0;
    bool started = false;
};

Session session;

struct Column {
    std::string_view caption;
    IdField field;
    std::string_view prefix;
};

constexpr Column kColumns[] = {
    {"UIDx32", IdField::Account, {}},
    {"UIDx64", IdField::Id64, {}},
    {"GUID:", IdField::Guid, {}},
    {"Steam ID:", IdField::SteamId, {}},
    {"Profile:", IdField::Profile, {}},
    {"Steam2:", IdField::Steam2, {}},
    {"Steam3:", IdField::Steam3, {}},
    {"Invite code:", IdField::Invite, {}},
    {"Invite link:", IdField::Invite, kInviteLinkPrefix},
    {"Friend code:", IdField::FriendCode, {}},
    {"Group:", IdField::Group, {}},
    {"Type:", IdField::Type, {}},
    {"Universe:", IdField::Universe, {}},
    {"Instance:", IdField::Instance, {}},
};

std::string captions;

void Line(std::string_view line) {
    ++session.lines;
    const bool in_view = session.lines <= session.view_rows;
    const std::string_view text = TrimSpace(line);
    if (in_view) AppendTerminalSafe(session.view, text);
    if (text.empty() || text.front() == '#') {
        if (session.format == Format::JsonLines) session.output.append("null");
        session.output.push_back('\n');
        if (in_view) session.view.append("\t-\n");
        return;
    }
    const ParsedId parsed = ParseSteamId(text);
    if (!parsed.ok()) {
        ++session.rejected;
        if (session.format == Format::JsonLines) {
            session.output.append("{\"input\":");
            AppendJsonString(session.output, text);
            session.output.append(",\"error\":");
            AppendJsonString(session.output, parsed.reason);
            session.output.push_back('}');
        }
        session.output.push_back('\n');
        if (in_view) session.view.append("\t!\t").append(parsed.reason).push_back('\n');
        return;
    }
    ++session.converted;
    const SteamIdParts& id = parsed.id;
    if (session.format == Format::Guids) {
        if (HasField(IdField::Guid, id)) AppendField(session.output, IdField::Guid, id, {});
    } else if (session.format == Format::JsonLines) {
        session.output.append("{\"input\":");
        AppendJsonString(session.output, text);
        for (const IdFieldName& entry : kIdFieldNames) {
            if (!HasField(entry.field, id)) continue;
            session.output.append(",\"").append(entry.name).append("\":");
            const bool quoted = entry.field != IdField::Account && entry.field != IdField::Instance;
            if (quoted) session.output.push_back('"');
            AppendField(session.output, entry.field, id, {});
            if (quoted) session.output.push_back('"');
        }
        session.output.push_back('}');
    }
    session.output.push_back('\n');
    if (in_view) {
        session.view.append("\t+");
        for (const Column& column : kColumns) {
            session.view.push_back('\t');
            if (!HasField(column.field, id)) continue;
            session.view.append(column.prefix);
            AppendField(session.view, column.field, id, {});
        }
        session.view.push_back('\n');
    }
}

}  // namespace
}  // namespace vessmark

using vessmark::session;

#define VESSMARK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The table's captions, tab-separated.
VESSMARK_EXPORT(vm_captions) const char* vm_captions() {
    using namespace vessmark;
    captions.clear();
    for (const Column& column : kColumns) {
        if (!captions.empty()) captions.push_back('\t');
        captions.append(column.caption);
    }
    return captions.data();
}
VESSMARK_EXPORT(vm_captions_size) std::size_t vm_captions_size() {
    return vessmark::captions.size();
}

VESSMARK_EXPORT(vm_begin) void vm_begin(std::uint32_t format, std::uint32_t view_rows) {
    session = {};
    session.format = static_cast<vessmark::Format>(format);
    session.view_rows = view_rows;
}

// An area for the next chunk, of at least size bytes.
VESSMARK_EXPORT(vm_input) char* vm_input(std::size_t size) {
    session.input.resize(size);
    return session.input.data();
}

VESSMARK_EXPORT(vm_feed) void vm_feed(std::size_t size) {
    std::string_view chunk(session.input.data(), size);
    if (!session.started) {
        session.started = true;
        if (chunk.substr(0, 3) == "\xEF\xBB\xBF") chunk.remove_prefix(3);
    }
    for (;;) {
        const std::size_t newline = chunk.find('\n');
        if (newline == std::string_view::npos) break;
        if (session.pending.empty()) {
            vessmark::Line(chunk.substr(0, newline));
        } else {
            session.pending.append(chunk.substr(0, newline));
            vessmark::Line(session.pending);
            session.pending.clear();
        }
        chunk.remove_prefix(newline + 1);
    }
    session.pending.append(chunk);
}

VESSMARK_EXPORT(vm_end) void vm_end() {
    if (!session.pending.empty()) vessmark::Line(session.pending);
    session.pending.clear();
}

VESSMARK_EXPORT(vm_output) const char* vm_output() {
    return session.output.data();
}
VESSMARK_EXPORT(vm_output_size) std::size_t vm_output_size() {
    return session.output.size();
}
VESSMARK_EXPORT(vm_output_clear) void vm_output_clear() {
    session.output.clear();
}
VESSMARK_EXPORT(vm_view) const char* vm_view() {
    return session.view.data();
}
VESSMARK_EXPORT(vm_view_size) std::size_t vm_view_size() {
    return session.view.size();
}
VESSMARK_EXPORT(vm_lines) std::uint32_t vm_lines() {
    return session.lines;
}
VESSMARK_EXPORT(vm_converted) std::uint32_t vm_converted() {
    return session.converted;
}
VESSMARK_EXPORT(vm_rejected) std::uint32_t vm_rejected() {
    return session.rejected;
}
