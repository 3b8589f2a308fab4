// Any file either parses or is refused with an ESteamFileError that says where and
// what; the same holds for reading the signed-in account and the accounts list from
// what parsed. Any other exception, a crash, a hang or a sanitizer report is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "steamfiles/keyvalues.h"
#include "steamfiles/steamfiles.h"

namespace {

void RequireMessage(const vessmark::ESteamFileError& error) {
    if (!std::string_view(error.what()).starts_with("fuzz.vdf")) {
        std::fprintf(stderr, "fuzz_keyvalues: a message without the file name: %s\n", error.what());
        std::abort();
    }
}

// Every block's children are found again by their own keys.
std::size_t Walk(const vessmark::KeyValues& file, vessmark::KeyValues::Index block) {
    std::size_t total = 0;
    for (const vessmark::KeyValues::Index child : file.Children(block)) {
        if (file.Find(block, file.Key(child)) != child) {
            std::fprintf(stderr, "fuzz_keyvalues: a key not found again\n");
            std::abort();
        }
        total += file.Value(child).size() + 1;
        if (file.IsBlock(child)) total += Walk(file, child);
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vessmark::KeyValues file = vessmark::ParseKeyValues(text, "fuzz.vdf");
        (void)Walk(file, vessmark::KeyValues::kFile);
        try {
            (void)vessmark::ActiveUserFromRegistryVdf(file, "fuzz.vdf");
        } catch (const vessmark::ESteamFileError& error) {
            RequireMessage(error);
        }
        try {
            (void)vessmark::AccountsFromLoginUsers(file, "fuzz.vdf");
        } catch (const vessmark::ESteamFileError& error) {
            RequireMessage(error);
        }
    } catch (const vessmark::ESteamFileError& error) {
        RequireMessage(error);
    }
    return 0;
}
