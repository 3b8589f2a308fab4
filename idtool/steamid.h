#pragma once
// Steam account ids in every written form people pass around: reading any of them
// back to the account number, and writing each of them. Portable, no platform calls.
//
// Reading never allocates, so a batch of ids costs nothing per line but the output;
// the writers append to a caller's buffer for the same reason.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "identity/identity.h"

namespace vessmark {

// The letters of an invite code, one per hex digit 0-f.
inline constexpr std::string_view kInviteLetters = "bcdfghjkmnpqrtvw";
inline constexpr std::string_view kInviteLinkPrefix = "https://s.team/p/";

// Either an account number (1 or more) or the reason the text is none; reasons are
// fixed texts, so a rejected line costs no allocation either.
struct ParsedId {
    AccountNumber account = 0;
    std::string_view reason;
    bool ok() const { return reason.empty(); }
};

// Any accepted form, surrounded by white space (TrimSpace's) or not.
ParsedId ParseSteamId(std::string_view text);

enum class IdField { Account, Id64, Guid, SteamId, Profile, Steam2, Steam3, Invite, FriendCode };

struct IdFieldName {
    std::string_view name;
    IdField field;
};

// The names --field takes and the JSON keys, in the order JSON lists them.
inline constexpr std::array<IdFieldName, 9> kIdFieldNames{{
    {"account", IdField::Account},
    {"id64", IdField::Id64},
    {"guid", IdField::Guid},
    {"steamid", IdField::SteamId},
    {"profile", IdField::Profile},
    {"steam2", IdField::Steam2},
    {"steam3", IdField::Steam3},
    {"invite", IdField::Invite},
    {"friend", IdField::FriendCode},
}};

std::optional<IdField> IdFieldByName(std::string_view name);

// The X of "STEAM_X:Y:Z" when writing it: 0 by default, 1 where a game expects that.
struct FormatOptions {
    int steam2_prefix = 0;
};

// Appends one form of the account's id to out. The forms the window shows are written
// by the identity core's writers, so both programs write them the same way.
void AppendField(std::string& out, IdField field, AccountNumber account,
                 const FormatOptions& options);

}  // namespace vessmark
