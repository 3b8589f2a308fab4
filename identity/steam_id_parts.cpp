#include "identity/steam_id_parts.h"

#include <cstddef>

namespace vessmark {

namespace {

// "<before><number><after>" for every number below N, built at compile time, so that a
// message naming the wrong number is still a fixed text.
template <std::size_t N, std::size_t Size>
struct NumberedTexts {
    std::array<std::array<char, Size>, N> texts{};
    std::array<std::size_t, N> sizes{};

    constexpr NumberedTexts(std::string_view before, std::string_view after) {
        for (std::size_t n = 0; n < N; ++n) {
            std::size_t at = 0;
            for (const char c : before) texts[n][at++] = c;
            char digits[3] = {};
            std::size_t count = 0;
            std::size_t value = n;
            do {
                digits[count++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value != 0);
            while (count > 0) texts[n][at++] = digits[--count];
            for (const char c : after) texts[n][at++] = c;
            sizes[n] = at;
        }
    }
    constexpr std::string_view operator[](std::size_t n) const {
        return {texts[n].data(), sizes[n]};
    }
};

constexpr NumberedTexts<256, 48> kBadUniverse("universe ", " is not a Steam universe");
constexpr NumberedTexts<16, 48> kBadType("account type ", " is not a Steam account type");
constexpr std::string_view kUnusedType =
    "account type 9 (peer-to-peer super seeder) is not used by Steam";
constexpr std::string_view kIndividualAccount = "the account number must not be 0";
constexpr std::string_view kIndividualInstance = "an individual id's instance is at most 4";
constexpr std::string_view kClanAccount = "a clan id's account number must not be 0";
constexpr std::string_view kClanInstance = "a clan id's instance must be 0";
constexpr std::string_view kGameServerAccount = "a game server id's account number must not be 0";

}  // namespace

std::string_view SteamIdProblem(const SteamIdParts& id) {
    if (id.universe == 0 || id.universe >= kUniverseNames.size()) return kBadUniverse[id.universe];
    const auto type = static_cast<std::uint8_t>(id.type);
    if (id.type == AccountType::PeerToPeerSuperSeeder) return kUnusedType;
    if (id.type == AccountType::Invalid ||
        type > static_cast<std::uint8_t>(AccountType::AnonymousUser)) {
        return kBadType[type & 0xF];
    }
    switch (id.type) {
        case AccountType::Individual:
            if (id.account == 0) return kIndividualAccount;
            if (id.instance > kWebInstance) return kIndividualInstance;
            break;
        case AccountType::Clan:
            if (id.account == 0) return kClanAccount;
            if (id.instance != 0) return kClanInstance;
            break;
        case AccountType::GameServer:
            if (id.account == 0) return kGameServerAccount;
            break;
        default:
            break;
    }
    return {};
}

char Steam3Letter(const SteamIdParts& id) {
    if (id.type == AccountType::Chat) {
        if (id.instance & kClanChatFlag) return 'c';
        if (id.instance & kLobbyChatFlag) return 'L';
    }
    return NameOf(id.type).letter;
}

std::uint32_t Steam3DefaultInstance(char letter) {
    switch (letter) {
        case 'U':
            return kDesktopInstance;
        case 'c':
            return kClanChatFlag;
        case 'L':
            return kLobbyChatFlag;
        default:
            return 0;
    }
}

}  // namespace vessmark
