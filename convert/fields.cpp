#include "convert/fields.h"

#include <array>
#include <cstdint>

#include "identity/dayz_id.h"

namespace vessmark {

namespace {

// The forms only the converter writes; the window's forms come from the identity core.

void AppendDecimal(std::string& out, std::uint32_t value) {
    AppendAccountNumberText(out, value);
}

void AppendSteam2(std::string& out, const SteamIdParts& id, int public_prefix) {
    out.append("STEAM_");
    AppendDecimal(out, id.universe == kPublicUniverse ? static_cast<std::uint32_t>(public_prefix)
                                                      : id.universe);
    out.push_back(':');
    AppendSteamIdText(out, SteamId64Of(id.account));
}

// The instance is written where the text would otherwise mean another one: always for
// a multiseat and an anonymous game server, as the libraries do; for every other kind
// when it is not what its letter means alone, so that the text reads back the same.
void AppendSteam3(std::string& out, const SteamIdParts& id) {
    const char letter = Steam3Letter(id);
    out.push_back('[');
    out.push_back(letter);
    out.push_back(':');
    AppendDecimal(out, id.universe);
    out.push_back(':');
    AppendDecimal(out, id.account);
    const bool always =
        id.type == AccountType::Multiseat || id.type == AccountType::AnonymousGameServer;
    const std::uint32_t flag = letter == 'c' ? kClanChatFlag : letter == 'L' ? kLobbyChatFlag : 0;
    if (always || id.instance != Steam3DefaultInstance(letter)) {
        out.push_back(':');
        AppendDecimal(out, id.instance & ~flag);
    }
    out.push_back(']');
}

void AppendInviteCode(std::string& out, AccountNumber account) {
    std::array<char, 8> letters;
    std::size_t count = 0;
    do {
        letters[count++] = kInviteLetters[account & 0xF];
        account >>= 4;
    } while (account != 0);
    const std::size_t dash = count > 3 ? count / 2 : count;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == dash) out.push_back('-');
        out.push_back(letters[count - 1 - i]);
    }
}

}  // namespace

std::optional<IdField> IdFieldByName(std::string_view name) {
    for (const IdFieldInfo& info : kIdFields) {
        if (info.name == name) return info.field;
    }
    return std::nullopt;
}

namespace {

enum class Lack { None, Kind, Universe, Instance, Text };

Lack LackOf(IdField field, const IdToWrite& written) {
    const SteamIdParts& id = written.id;
    const FieldKinds kinds = InfoOf(field).kinds;
    switch (kinds) {
        case FieldKinds::Every:
            return Lack::None;
        case FieldKinds::Read:
            return written.form ? Lack::None : Lack::Text;
        case FieldKinds::Clan:
            return id.type == AccountType::Clan ? Lack::None : Lack::Kind;
        case FieldKinds::Individual:
        case FieldKinds::DesktopIndividual:
        case FieldKinds::PublicDesktopIndividual:
            break;
    }
    if (id.type != AccountType::Individual) return Lack::Kind;
    if (kinds == FieldKinds::Individual) return Lack::None;
    if (kinds == FieldKinds::PublicDesktopIndividual && id.universe != kPublicUniverse) {
        return Lack::Universe;
    }
    return id.instance == kDesktopInstance ? Lack::None : Lack::Instance;
}

// An individual's instances by name, for "an individual id of the web instance".
constexpr std::array<std::string_view, kWebInstance + 1> kIndividualInstanceNames = {
    "instance 0", "the desktop instance", "the console instance", "instance 3", "the web instance"};

}  // namespace

bool HasField(IdField field, const IdToWrite& id) {
    return LackOf(field, id) == Lack::None;
}

bool AppendMissingFieldReason(std::string& out, IdField field, const IdToWrite& written) {
    const SteamIdParts& id = written.id;
    switch (LackOf(field, written)) {
        case Lack::None:
            return false;
        case Lack::Kind:
            out.append(NameOf(id.type).subject);
            break;
        case Lack::Text:
            out.append("an id not read from text");
            break;
        case Lack::Universe:
            out.append("an individual id outside the public universe");
            break;
        case Lack::Instance:
            out.append("an individual id of ").append(kIndividualInstanceNames[id.instance]);
            break;
    }
    out.append(" has no ").append(FieldTitle(field));
    return true;
}

void AppendField(std::string& out, IdField field, const IdToWrite& written,
                 const FormatOptions& options, LaterGuids* later_guids) {
    const SteamIdParts& id = written.id;
    const auto id64 = static_cast<SteamId64>(id.Id64());
    switch (field) {
        case IdField::Account:
            return AppendAccountNumberText(out, id.account);
        case IdField::Id64:
            return AppendInt64Text(out, id64);
        case IdField::Guid:
            if (later_guids != nullptr && later_guids->guids_later &&
                later_guids->guids.Note(out, static_cast<std::uint64_t>(id64), kGuidDigits)) {
                return;
            }
            return AppendGuid(out, id64);
        case IdField::SteamId:
            return AppendSteamIdText(out, SteamId64Of(id.account));
        case IdField::Profile:
            return AppendProfileAddress(out, id64);
        case IdField::Steam2:
            return AppendSteam2(out, id, options.steam2_prefix);
        case IdField::Steam3:
            return AppendSteam3(out, id);
        case IdField::Invite:
            return AppendInviteCode(out, id.account);
        case IdField::FriendCode: {
            const FriendCodeText code = FriendCodeOf(id.account);
            return static_cast<void>(out.append(code.data(), code.size()));
        }
        case IdField::FiveM: {
            // Without leading zeros: 15 digits for the SteamID64 of every universe.
            out.append(kFiveMPrefix);
            const auto value = static_cast<std::uint64_t>(id64);
            int shift = 60;
            while (shift > 0 && (value >> shift) == 0) shift -= 4;
            for (; shift >= 0; shift -= 4) out.push_back("0123456789abcdef"[value >> shift & 0xF]);
            return;
        }
        case IdField::Dayz:
            if (later_guids != nullptr && later_guids->dayz_later &&
                later_guids->dayz.Note(out, static_cast<std::uint64_t>(id64), kDayzIdLength)) {
                return;
            }
            return AppendDayzId(out, static_cast<std::uint64_t>(id64));
        case IdField::Group:
            return AppendGroupAddress(out, id64);
        case IdField::Type:
            return static_cast<void>(out.append(NameOf(id.type).name));
        case IdField::Universe:
            return static_cast<void>(out.append(kUniverseNames[id.universe]));
        case IdField::Instance:
            return AppendAccountNumberText(out, id.instance);
        case IdField::Form:
            if (written.form) out.append(NameOf(*written.form));
            return;
    }
}

void AppendTable(std::string& out, const IdToWrite& id, const FormatOptions& options,
                 LaterGuids* later_guids) {
    const auto row = [&](std::string_view caption) -> std::string& {
        return out.append(caption).append(kCaptionWidth - caption.size(), ' ');
    };
    for (const IdFieldInfo& info : kIdFields) {
        if (!HasField(info.field, id)) continue;
        AppendField(row(info.caption), info.field, id, options, later_guids);
        out.push_back('\n');
        if (info.link_caption.empty()) continue;
        AppendField(row(info.link_caption).append(info.link_prefix), info.field, id, options,
                    later_guids);
        out.push_back('\n');
    }
}

void AppendJsonIdFields(std::string& out, const IdToWrite& id, const FormatOptions& options,
                        LaterGuids* later_guids) {
    // The SteamID64 stays a string: it is past the integers JSON readers keep exact.
    for (const IdFieldInfo& info : kIdFields) {
        if (!HasField(info.field, id)) continue;
        out.append(",\"").append(info.name).append("\":");
        // Every value is ASCII without quotes or backslashes: nothing to escape.
        if (!info.json_number) out.push_back('"');
        AppendField(out, info.field, id, options, later_guids);
        if (!info.json_number) out.push_back('"');
    }
}

}  // namespace vessmark
