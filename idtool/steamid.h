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
// The letters of a friend code, 5 bits each.
inline constexpr std::string_view kFriendCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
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

enum class IdField { account, id64, guid, steamid, profile, steam2, steam3, invite, friend_code };

struct IdFieldName {
    std::string_view name;
    IdField field;
};

// The names --field takes and the JSON keys, in the order JSON lists them.
inline constexpr std::array<IdFieldName, 9> kIdFieldNames{{
    {"account", IdField::account},
    {"id64", IdField::id64},
    {"guid", IdField::guid},
    {"steamid", IdField::steamid},
    {"profile", IdField::profile},
    {"steam2", IdField::steam2},
    {"steam3", IdField::steam3},
    {"invite", IdField::invite},
    {"friend", IdField::friend_code},
}};

std::optional<IdField> IdFieldByName(std::string_view name);

// The X of "STEAM_X:Y:Z" when writing it: 0 by default, 1 where a game expects that.
struct FormatOptions {
    int steam2_prefix = 0;
};

// Each writer appends one form of the account's id to out.
void AppendAccountNumber(std::string& out, AccountNumber account);
void AppendSteamId64(std::string& out, AccountNumber account);
void AppendGuid(std::string& out, AccountNumber account);
void AppendSteamIdText(std::string& out, AccountNumber account);
void AppendProfileAddress(std::string& out, AccountNumber account);
void AppendSteam2(std::string& out, AccountNumber account, int prefix);
void AppendSteam3(std::string& out, AccountNumber account);
void AppendInviteCode(std::string& out, AccountNumber account);
void AppendFriendCode(std::string& out, AccountNumber account);

void AppendField(std::string& out, IdField field, AccountNumber account,
                 const FormatOptions& options);

}  // namespace vessmark
