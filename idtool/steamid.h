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
#include "identity/steam_id.h"

namespace vessmark {

// The letters of an invite code, one per hex digit 0-f.
inline constexpr std::string_view kInviteLetters = "bcdfghjkmnpqrtvw";
// The letters of a friend code, 5 bits each.
inline constexpr std::string_view kFriendCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::string_view kInviteLinkPrefix = "https://s.team/p/";

// Either a Steam id of any kind, valid by SteamIdProblem's rules, or the reason the text
// is none; reasons are fixed texts, so a rejected line costs no allocation either.
struct ParsedId {
    SteamIdParts id;
    std::string_view reason;
    bool ok() const { return reason.empty(); }
};

// Any accepted form, surrounded by white space (TrimSpace's) or not.
ParsedId ParseSteamId(std::string_view text);

enum class IdField {
    account,
    id64,
    guid,
    steamid,
    profile,
    steam2,
    steam3,
    invite,
    friend_code,
    group,
    type,
    universe,
    instance,
};

struct IdFieldName {
    std::string_view name;
    IdField field;
};

// The names --field takes and the JSON keys, in the order JSON lists them: the nine an
// individual always had first, then the clan's address and the id's parts.
inline constexpr std::array<IdFieldName, 13> kIdFieldNames{{
    {"account", IdField::account},
    {"id64", IdField::id64},
    {"guid", IdField::guid},
    {"steamid", IdField::steamid},
    {"profile", IdField::profile},
    {"steam2", IdField::steam2},
    {"steam3", IdField::steam3},
    {"invite", IdField::invite},
    {"friend", IdField::friend_code},
    {"group", IdField::group},
    {"type", IdField::type},
    {"universe", IdField::universe},
    {"instance", IdField::instance},
}};

std::optional<IdField> IdFieldByName(std::string_view name);

// Whether an id of this kind has the form: Steam2, X:Y, the invite and friend codes, the
// /profiles/ address and the GUID are an individual's, the /gid/ address a clan's.
bool HasField(IdField field, const SteamIdParts& id);

// What the form is called, for "a clan id has no Steam2 form".
std::string_view FieldTitle(IdField field);

// The X of "STEAM_X:Y:Z" for a public id: 0 by default, 1 where a game expects that.
// Another universe's X is its number.
struct FormatOptions {
    int steam2_prefix = 0;
};

// Each writer appends one form of an id to out.
void AppendAccountNumber(std::string& out, AccountNumber account);
void AppendSteamId64(std::string& out, std::uint64_t id64);
void AppendGuid(std::string& out, std::uint64_t id64);
void AppendSteamIdText(std::string& out, AccountNumber account);
void AppendProfileAddress(std::string& out, std::uint64_t id64);
void AppendGroupAddress(std::string& out, std::uint64_t id64);
void AppendSteam2(std::string& out, const SteamIdParts& id, int public_prefix);
void AppendSteam3(std::string& out, const SteamIdParts& id);
void AppendInviteCode(std::string& out, AccountNumber account);
void AppendFriendCode(std::string& out, AccountNumber account);

// Appends a form the id has (HasField).
void AppendField(std::string& out, IdField field, const SteamIdParts& id,
                 const FormatOptions& options);

}  // namespace vessmark
