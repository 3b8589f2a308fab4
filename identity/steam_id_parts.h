#pragma once
// A Steam id of any kind taken apart as its SteamID64 holds it: universe (8 bits),
// account type (4), instance (20), account number (32); which of them make a Steam id;
// and the names and Steam3 letters of the parts. Pure computation, no allocation.

#include <array>
#include <cstdint>
#include <string_view>

namespace vessmark {

enum class AccountType : std::uint8_t {
    Invalid = 0,
    Individual = 1,
    Multiseat = 2,
    GameServer = 3,
    AnonymousGameServer = 4,
    Pending = 5,
    ContentServer = 6,
    Clan = 7,
    Chat = 8,
    PeerToPeerSuperSeeder = 9,  // defined once, never used by Steam
    AnonymousUser = 10,
};

inline constexpr std::uint32_t kDesktopInstance = 1;
inline constexpr std::uint32_t kWebInstance = 4;  // an individual's highest
inline constexpr std::uint32_t kMaxInstance = 0xFFFFF;
// A chat's instance carries what kind of chat it is in its top bits.
inline constexpr std::uint32_t kClanChatFlag = 0x80000;
inline constexpr std::uint32_t kLobbyChatFlag = 0x40000;

inline constexpr std::uint8_t kPublicUniverse = 1;

struct SteamIdParts {
    std::uint8_t universe = kPublicUniverse;
    AccountType type = AccountType::Individual;
    std::uint32_t instance = kDesktopInstance;  // at most kMaxInstance
    std::uint32_t account = 0;

    static constexpr SteamIdParts Of(std::uint64_t id64) {
        return {static_cast<std::uint8_t>(id64 >> 56), static_cast<AccountType>((id64 >> 52) & 0xF),
                static_cast<std::uint32_t>((id64 >> 32) & kMaxInstance),
                static_cast<std::uint32_t>(id64)};
    }
    // The id the window shows and most people mean: public, individual, desktop.
    static constexpr SteamIdParts Individual(std::uint32_t account) {
        return {kPublicUniverse, AccountType::Individual, kDesktopInstance, account};
    }
    constexpr std::uint64_t Id64() const {
        return std::uint64_t{universe} << 56 |
               std::uint64_t{static_cast<std::uint8_t>(type)} << 52 |
               std::uint64_t{instance & kMaxInstance} << 32 | account;
    }
    constexpr bool operator==(const SteamIdParts&) const = default;
};

// What each account type is called and how Steam3 text writes it.
struct AccountTypeName {
    std::string_view name;     // "game server"
    std::string_view subject;  // "a game server id", to begin a message
    char letter;               // Steam3: 'G'
};

// By type number; the names of the unused numbers are empty.
inline constexpr std::array<AccountTypeName, 16> kAccountTypeNames{{
    {"invalid", "an invalid id", 'I'},
    {"individual", "an individual id", 'U'},
    {"multiseat", "a multiseat id", 'M'},
    {"game server", "a game server id", 'G'},
    {"anonymous game server", "an anonymous game server id", 'A'},
    {"pending", "a pending id", 'P'},
    {"content server", "a content server id", 'C'},
    {"clan", "a clan id", 'g'},
    {"chat", "a chat id", 'T'},
    {"peer-to-peer super seeder", "a peer-to-peer super seeder id", 'i'},
    {"anonymous user", "an anonymous user id", 'a'},
}};

constexpr const AccountTypeName& NameOf(AccountType type) {
    return kAccountTypeNames[static_cast<std::uint8_t>(type) & 0xF];
}

// The universes a Steam id can be in, by number; 0 is none.
inline constexpr std::array<std::string_view, 5> kUniverseNames{"", "public", "beta", "internal",
                                                                "dev"};

// Why the parts are no Steam id, naming the part that is wrong; empty when they are one.
// The rules are the Steam-id libraries': universes 1 to 4; every account type but 0, 9
// (unused) and 11 to 15; an individual's account number not 0 and its instance at most
// 4; a clan's account number not 0 and its instance 0; a game server's account not 0.
std::string_view SteamIdProblem(const SteamIdParts& id);

// The Steam3 letter of a chat, which tells its kind: 'c' for a clan's, 'L' for a lobby,
// 'T' for any other; every other type's own letter.
char Steam3Letter(const SteamIdParts& id);

// The instance Steam3 text of a type means when it writes none: 1 (desktop) for an
// individual, the letter's flag for a chat, 0 for the others.
std::uint32_t Steam3DefaultInstance(char letter);

}  // namespace vessmark
