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
};

// The window's four fields first, under its captions, then the other forms of an
// individual, the clan's address, the id's parts and the form its text was read as.
// Steam2, X:Y, the GUID and DayZ id, FiveM's form, the invite and friend codes and the
// /profiles/ address exist for individuals only; of those, X:Y and the codes for a
// public desktop one only, Steam2 for a desktop one.
inline constexpr std::array<IdFieldInfo, 16> kIdFields{{
    {IdField::Account, "account", "UIDx32", "account number", FieldKinds::Every, true},
    {IdField::Id64, "id64", "UIDx64", "SteamID64", FieldKinds::Every},
    {IdField::Guid, "guid", "GUID:", "GUID", FieldKinds::Individual},
    {IdField::SteamId, "steamid", "Steam ID:", "X:Y form", FieldKinds::PublicDesktopIndividual},
    {IdField::Profile, "profile", "Profile:", "/profiles/ address", FieldKinds::Individual},
    {IdField::Steam2, "steam2", "Steam2:", "Steam2 form", FieldKinds::DesktopIndividual},
    {IdField::Steam3, "steam3", "Steam3:", "Steam3 form", FieldKinds::Every},
    {IdField::Invite, "invite", "Invite code:", "invite code", FieldKinds::PublicDesktopIndividual,
     false, "Invite link:", kInviteLinkPrefix},
    {IdField::FriendCode, "friend", "Friend code:", "friend code",
     FieldKinds::PublicDesktopIndividual},
    {IdField::FiveM, "fivem", "FiveM:", "steam: form", FieldKinds::Individual},
    {IdField::Dayz, "dayz", "DayZ:", "DayZ id", FieldKinds::Individual},
    {IdField::Group, "group", "Group:", "/gid/ address", FieldKinds::Clan},
    {IdField::Type, "type", "Type:", "account type", FieldKinds::Every},
    {IdField::Universe, "universe", "Universe:", "universe", FieldKinds::Every},
    {IdField::Instance, "instance", "Instance:", "instance", FieldKinds::Every, true},
    {IdField::Form, "form", "Read as:", "form it was read as", FieldKinds::Read},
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
