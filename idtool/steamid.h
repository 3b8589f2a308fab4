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
    Account,
    Id64,
    Guid,
    SteamId,
    Profile,
    Steam2,
    Steam3,
    Invite,
    FriendCode,
    Group,
    Type,
    Universe,
    Instance,
};

struct IdFieldName {
    std::string_view name;
    IdField field;
};

// The names --field takes and the JSON keys, in the order JSON lists them: the nine an
// individual always had first, then the clan's address and the id's parts.
inline constexpr std::array<IdFieldName, 13> kIdFieldNames{{
    {"account", IdField::Account},
    {"id64", IdField::Id64},
    {"guid", IdField::Guid},
    {"steamid", IdField::SteamId},
    {"profile", IdField::Profile},
    {"steam2", IdField::Steam2},
    {"steam3", IdField::Steam3},
    {"invite", IdField::Invite},
    {"friend", IdField::FriendCode},
    {"group", IdField::Group},
    {"type", IdField::Type},
    {"universe", IdField::Universe},
    {"instance", IdField::Instance},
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

// Appends a form the id has (HasField). The forms the window shows are written by the
// identity core's writers, so both programs write them the same way.
void AppendField(std::string& out, IdField field, const SteamIdParts& id,
                 const FormatOptions& options);

}  // namespace vessmark
