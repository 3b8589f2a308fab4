#pragma once
// The forms written for an id: ONE table names each (the name --field takes, the JSON
// key and the CSV column; the table's caption; what a message calls it) and says which
// kinds of id have it. The help, the messages and every writer are read from it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/read_id.h"
#include "identity/identity.h"

namespace vessmark {

// In the order of kIdFields.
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
    FiveM,
    Dayz,
    Group,
    Type,
    Universe,
    Instance,
    Form,
};

// Which ids have a form. A form that cannot carry an individual's universe or instance
// is written only where reading it back gives the same id: X:Y and the invite and friend
// codes always mean the public universe and the desktop instance, Steam2 the desktop.
enum class FieldKinds {
    Every,
    Individual,
    DesktopIndividual,        // any universe, the desktop instance
    PublicDesktopIndividual,  // the public universe, the desktop instance
    Clan,
    Read,  // every id read from text: the form it was read as
};

struct IdFieldInfo {
    IdField field;
    std::string_view name;     // --field's NAME, the JSON key, the CSV column
    std::string_view caption;  // the table's
    std::string_view title;    // "a clan id has no <title>"
    FieldKinds kinds;
    bool json_number = false;  // written without quotes in JSON
    // A second table row for the same form, written behind a prefix (the invite link).
    std::string_view link_caption = {};
    std::string_view link_prefix = {};
    // The manual's entry (roff), the kinds that have the form left to FieldKinds.
    std::string_view about = {};
};

// The window's four fields first, under its captions, then the other forms of an
// individual, the clan's address, the id's parts and the form its text was read as.
// Steam2, X:Y, the GUID and DayZ id, FiveM's form, the invite and friend codes and the
// /profiles/ address exist for individuals only; of those, X:Y and the codes for a
// public desktop one only, Steam2 for a desktop one.
inline constexpr std::array<IdFieldInfo, 16> kIdFields{{
    {.field = IdField::Account,
     .name = "account",
     .caption = "UIDx32",
     .title = "account number",
     .kinds = FieldKinds::Every,
     .json_number = true,
     .about = "the 32-bit account number"},
    {.field = IdField::Id64,
     .name = "id64",
     .caption = "UIDx64",
     .title = "SteamID64",
     .kinds = FieldKinds::Every,
     .about = "the SteamID64, 76561197960265728 + the account number for an individual"},
    {.field = IdField::Guid,
     .name = "guid",
     .caption = "GUID:",
     .title = "GUID",
     .kinds = FieldKinds::Individual,
     .about = "32 hex digits: MD5 of \"BE\" and the SteamID64's eight bytes, least "
              "significant first"},
    {.field = IdField::SteamId,
     .name = "steamid",
     .caption = "Steam ID:",
     .title = "X:Y form",
     .kinds = FieldKinds::PublicDesktopIndividual,
     .about = "the short X:Y text"},
    {.field = IdField::Profile,
     .name = "profile",
     .caption = "Profile:",
     .title = "/profiles/ address",
     .kinds = FieldKinds::Individual,
     .about = "http://steamcommunity.com/profiles/\\fIid64\\fR/"},
    {.field = IdField::Steam2,
     .name = "steam2",
     .caption = "Steam2:",
     .title = "Steam2 form",
     .kinds = FieldKinds::DesktopIndividual,
     .about = "STEAM_X:Y:Z"},
    {.field = IdField::Steam3,
     .name = "steam3",
     .caption = "Steam3:",
     .title = "Steam3 form",
     .kinds = FieldKinds::Every,
     .about = "[U:1:N], [g:1:N] and the other letters"},
    {.field = IdField::Invite,
     .name = "invite",
     .caption = "Invite code:",
     .title = "invite code",
     .kinds = FieldKinds::PublicDesktopIndividual,
     .link_caption = "Invite link:",
     .link_prefix = kInviteLinkPrefix,
     .about = "the invite code; the table adds its https://s.team/p/ link"},
    {.field = IdField::FriendCode,
     .name = "friend",
     .caption = "Friend code:",
     .title = "friend code",
     .kinds = FieldKinds::PublicDesktopIndividual,
     .about = "the friend code"},
    {.field = IdField::FiveM,
     .name = "fivem",
     .caption = "FiveM:",
     .title = "steam: form",
     .kinds = FieldKinds::Individual,
     .about = "steam: and the SteamID64 in lower-case hex, as FiveM and RedM write it"},
    {.field = IdField::Dayz,
     .name = "dayz",
     .caption = "DayZ:",
     .title = "DayZ id",
     .kinds = FieldKinds::Individual,
     .about = "DayZ's id: the URL-safe Base64, with its =, of the SHA-256 of the SteamID64's "
              "decimal text"},
    {.field = IdField::Group,
     .name = "group",
     .caption = "Group:",
     .title = "/gid/ address",
     .kinds = FieldKinds::Clan,
     .about = "http://steamcommunity.com/gid/\\fIid64\\fR/"},
    {.field = IdField::Type,
     .name = "type",
     .caption = "Type:",
     .title = "account type",
     .kinds = FieldKinds::Every,
     .about = "individual, multiseat, game server, anonymous game server, pending, content "
              "server, clan, chat or anonymous user"},
    {.field = IdField::Universe,
     .name = "universe",
     .caption = "Universe:",
     .title = "universe",
     .kinds = FieldKinds::Every,
     .about = "public, beta, internal or dev"},
    {.field = IdField::Instance,
     .name = "instance",
     .caption = "Instance:",
     .title = "instance",
     .kinds = FieldKinds::Every,
     .json_number = true,
     .about = "the instance, a number"},
    {.field = IdField::Form,
     .name = "form",
     .caption = "Read as:",
     .title = "form it was read as",
     .kinds = FieldKinds::Read,
     .about = "the form the line was read as: the name of that form's field (a GUID found is "
              "guid, a DayZ id dayz), or name for a profile's chosen name"},
}};

static_assert([] {
    for (std::size_t i = 0; i < kIdFields.size(); ++i) {
        if (static_cast<std::size_t>(kIdFields[i].field) != i) return false;
    }
    return true;
}());

constexpr const IdFieldInfo& InfoOf(IdField field) {
    return kIdFields[static_cast<std::size_t>(field)];
}

// The names of the forms a text is read as (the form field's values): a form's field
// name where it is one, so that one vocabulary names a form written and read.
struct ReadFormInfo {
    ReadForm form;
    std::string_view name;
};

inline constexpr std::array<ReadFormInfo, 13> kReadForms{{
    {ReadForm::Account, InfoOf(IdField::Account).name},
    {ReadForm::Id64, InfoOf(IdField::Id64).name},
    {ReadForm::Steam2, InfoOf(IdField::Steam2).name},
    {ReadForm::SteamId, InfoOf(IdField::SteamId).name},
    {ReadForm::Steam3, InfoOf(IdField::Steam3).name},
    {ReadForm::Profile, InfoOf(IdField::Profile).name},
    {ReadForm::Group, InfoOf(IdField::Group).name},
    {ReadForm::Invite, InfoOf(IdField::Invite).name},
    {ReadForm::FriendCode, InfoOf(IdField::FriendCode).name},
    {ReadForm::FiveM, InfoOf(IdField::FiveM).name},
    {ReadForm::Guid, InfoOf(IdField::Guid).name},
    {ReadForm::Dayz, InfoOf(IdField::Dayz).name},
    {ReadForm::ProfileName, "name"},  // a /id/ address, looked up
}};

static_assert([] {
    for (std::size_t i = 0; i < kReadForms.size(); ++i) {
        if (static_cast<std::size_t>(kReadForms[i].form) != i) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kReadForms[j].name == kReadForms[i].name) return false;
        }
    }
    return true;
}());

constexpr std::string_view NameOf(ReadForm form) {
    return kReadForms[static_cast<std::size_t>(form)].name;
}

// An id to write, and the form its text was read as: none for an id that was never text
// (--local's accounts), which has no form field.
struct IdToWrite {
    IdToWrite(const SteamIdParts& parts, std::optional<ReadForm> read_as = std::nullopt)
        : id(parts), form(read_as) {}
    SteamIdParts id;
    std::optional<ReadForm> form;
};

// The width of the table's caption column: the longest caption and a space.
inline constexpr std::size_t kCaptionWidth = [] {
    std::size_t width = 0;
    for (const IdFieldInfo& info : kIdFields) {
        width = std::max({width, info.caption.size(), info.link_caption.size()});
    }
    return width + 1;
}();

std::optional<IdField> IdFieldByName(std::string_view name);

// Why the id has no such form ("a clan id has no Steam2 form", "an individual id of the
// web instance has no invite code"), appended to out; false when it has the form.
bool AppendMissingFieldReason(std::string& out, IdField field, const IdToWrite& id);

// Whether the id has the form: one of its kind, that reads back as the same id.
bool HasField(IdField field, const IdToWrite& id);

// What the form is called, for "a clan id has no Steam2 form".
constexpr std::string_view FieldTitle(IdField field) {
    return InfoOf(field).title;
}

// The X of "STEAM_X:Y:Z" for a public id: 0 by default, 1 where a game expects that.
// Another universe's X is its number.
struct FormatOptions {
    int steam2_prefix = 0;
};

// GUIDs whose digits are written later, together, when their digests are computed many
// at once (BatchHooks::guid_digests): where each one's kGuidDigits placeholder stands in
// the output, and whose digest goes there. A GUID that finds it full is written at once.
// DayZ ids likewise, in a group of their own, when dayz is set (BatchHooks::dayz_digests).
struct LaterGuids {
    static constexpr std::size_t kCapacity = 16;  // one register of the widest lanes
    struct Group {
        std::size_t count = 0;
        std::size_t offset[kCapacity];
        std::uint64_t id64[kCapacity];
        // A placeholder of size characters for id64 at the end of out, when there is room.
        bool Note(std::string& out, std::uint64_t id, std::size_t size) {
            if (count == kCapacity) return false;
            offset[count] = out.size();
            id64[count++] = id;
            out.append(size, '?');
            return true;
        }
    };
    Group guids;
    Group dayz;
    bool guids_later = false;
    bool dayz_later = false;
};
inline constexpr std::size_t kGuidDigits = 32;

// Appends a form the id has (HasField). The forms the window shows are written by the
// identity core's writers, so both programs write them the same way. With later_guids, a
// GUID is a placeholder noted there, for the caller to fill in.
void AppendField(std::string& out, IdField field, const IdToWrite& id, const FormatOptions& options,
                 LaterGuids* later_guids = nullptr);

// Every form the id's kind has, one "Caption  value" row each.
void AppendTable(std::string& out, const IdToWrite& id, const FormatOptions& options,
                 LaterGuids* later_guids = nullptr);

// ,"account":...,"id64":"...",... for every form the id's kind has.
void AppendJsonIdFields(std::string& out, const IdToWrite& id, const FormatOptions& options,
                        LaterGuids* later_guids = nullptr);

}  // namespace vessmark
