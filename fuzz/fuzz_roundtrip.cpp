// Every form written of an id reads back as that same id. The input is an id in two
// ways: its first eight bytes as a SteamID64 (any kind, universe, instance), and the
// whole of it as a line of text; each that is a valid id has every form it has written
// and read back through ParseSteamId, which must give its SteamID64 again, read as the
// form of that name.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/fields.h"
#include "convert/read_id.h"

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view text) {
    std::fprintf(stderr, "fuzz_roundtrip: %.*s: '%.*s'\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(text.size()), text.data());
    std::abort();
}

void CheckEveryForm(const vessmark::SteamIdParts& id) {
    using vessmark::IdField;
    for (const vessmark::IdFieldInfo& entry : vessmark::kIdFields) {
        // The GUID and DayZ id are digests; the account number and the parts are parts,
        // not the id; the form read is the reader's.
        if (entry.field == IdField::Guid || entry.field == IdField::Dayz ||
            entry.field == IdField::Account || entry.field >= IdField::Type) {
            continue;
        }
        std::string missing;
        if (vessmark::AppendMissingFieldReason(missing, entry.field, id) !=
            !vessmark::HasField(entry.field, id)) {
            Fail("a reason for a form the id has", missing);
        }
        if (!missing.empty()) continue;
        for (const int prefix : {0, 1}) {
            std::string text;
            // A short invite code is only read as a link.
            if (entry.field == IdField::Invite) text = vessmark::kInviteLinkPrefix;
            vessmark::AppendField(text, entry.field, id, vessmark::FormatOptions{prefix});
            const vessmark::ParsedId back = vessmark::ParseSteamId(text);
            if (!back.ok()) Fail("a written form does not read back", text);
            if (back.id.Id64() != id.Id64()) Fail("a written form reads back as another id", text);
            if (vessmark::NameOf(back.form) != entry.name) Fail("read back as another form", text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 8) {
        std::uint64_t id64 = 0;
        for (std::size_t i = 0; i < 8; ++i) id64 = id64 << 8 | data[i];
        const vessmark::SteamIdParts id = vessmark::SteamIdParts::Of(id64);
        if (vessmark::SteamIdProblem(id).empty()) CheckEveryForm(id);
    }
    const vessmark::ParsedId parsed =
        vessmark::ParseSteamId({reinterpret_cast<const char*>(data), size});
    if (parsed.ok()) CheckEveryForm(parsed.id);
    return 0;
}
