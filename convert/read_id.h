#pragma once
// Reading a Steam account id back from any written form people pass around, and telling
// the texts that name an account without holding its id (a profile's chosen name, a
// GUID) from text that is no id at all. Portable, no platform calls.
//
// Reading never allocates, so a batch of ids costs nothing per line but the output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "identity/identity.h"
#include "identity/sha256.h"

namespace vessmark {

// The letters of an invite code, one per hex digit 0-f.
inline constexpr std::string_view kInviteLetters = "bcdfghjkmnpqrtvw";
inline constexpr std::string_view kInviteLinkPrefix = "https://s.team/p/";
// FiveM's and RedM's form: this, then the SteamID64 in lower-case hex.
inline constexpr std::string_view kFiveMPrefix = "steam:";

// The form a text was read as: each form an id is read from, and the two texts that
// name an account without holding its id (a profile's chosen name; a GUID's and a DayZ
// id's digest), which a front end looks up. Named by kReadForms (fields.h).
enum class ReadForm : std::uint8_t {
    Account,
    Id64,
    Steam2,
    SteamId,
    Steam3,
    Profile,
    Group,
    Invite,
    FriendCode,
    FiveM,
    Guid,
    Dayz,
    ProfileName,
};

// Either a Steam id of any kind, valid by SteamIdProblem's rules, or the reason the text
// is none; reasons are fixed texts, so a rejected line costs no allocation either.
struct ParsedId {
    SteamIdParts id;
    std::string_view reason;
    ReadForm form = ReadForm::Account;  // what the text was read as, when ok()
    bool ok() const { return reason.empty(); }
};

// Any accepted form, surrounded by white space (TrimSpace's) or not.
ParsedId ParseSteamId(std::string_view text);

// A number already read, such as a looked-up SteamID64, judged as its decimal text would
// be: ParseSteamId(std::to_string(value)) without the text.
ParsedId SteamIdOfNumber(std::uint64_t value);

// Steam lets a profile name have 2 to 32 ASCII letters, digits, '_' and '-'.
inline constexpr std::size_t kMinProfileName = 2;
inline constexpr std::size_t kMaxProfileName = 32;

// The reason a /id/ address is not converted where nothing looks profile names up.
inline constexpr std::string_view kProfileNameNeedsResolve =
    "a /id/ address is a profile's chosen name; --resolve looks it up on steamcommunity.com";

// The reason a GUID is not converted where nothing searches for it. Written into the
// output as it is, so that every front end writes the same bytes; the command line's
// message adds how long a search would take there.
inline constexpr std::string_view kGuidNeedsSearch =
    "a GUID names no account by itself; vessmark-id --find-guids searches every public account "
    "for it";

struct ProfileNameMatch {
    bool matched = false;     // the text is a /id/ address or "id/NAME"
    std::string_view name;    // its name, when that is a valid one
    std::string_view reason;  // otherwise, why the name is not one
};

// "https://steamcommunity.com/id/NAME" as pasted (with or without its scheme, with
// "www.", in any case) and "id/NAME", white space around them ignored. More path, a
// query or a fragment after NAME is ignored, as for /profiles/ addresses.
ProfileNameMatch MatchProfileName(std::string_view text);

// 32 hex digits in either case, white space around them ignored: the GUID the window
// and every output show, an MD5 digest that only a search turns back into an account.
bool IsGuidText(std::string_view text);

// Where GUIDs are searched for, a text that looks meant as one but is not (31 or 33 hex
// digits, dashes, braces, "0x"): why, saying what a GUID looks like; empty for any other
// text. The hex digits run from 24 to 40, with a letter a-f among them or one of those
// marks, so that a plain number keeps its own reason.
std::string_view NearGuidProblem(std::string_view text);
inline constexpr std::string_view kNearGuid =
    "a GUID is exactly 32 hex digits (0-9 and a-f, either case), with nothing before, after or "
    "between them";

// The reason a DayZ id is not converted where nothing searches for it, as kGuidNeedsSearch.
inline constexpr std::string_view kDayzNeedsSearch =
    "a DayZ id names no account by itself; vessmark-id --find-guids searches every public "
    "account for it";

// A DayZ id, white space around it ignored: 44 characters of URL-safe Base64 ending in
// '=', or the 43 before it; the standard alphabet's + and / too, but not mixed with - and
// _. Its digest, or nothing.
std::optional<DayzBytes> DayzOfText(std::string_view text);

// Where DayZ ids are searched for, a text that looks meant as one but is not (42 or 45
// characters, an '=' inside, both alphabets, a last digit no digest writes): why, saying
// what is wrong; empty for any other text, and for 40 to 48 digits alone, which keep a
// number's reason.
std::string_view NearDayzProblem(std::string_view text);

}  // namespace vessmark
