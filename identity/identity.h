#pragma once
// Every identifier of an account, derived from its account number, each in one place:
// the window's refresh and vessmark-id both write them with the writers below. Pure
// computation: no platform calls, no global state. All texts are ASCII.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/exception.h"
// Ids of every kind, taken apart: part of what this header offers.
#include "identity/steam_id_parts.h"

namespace vessmark {

// The Steam account number; zero means no account is signed in.
using AccountNumber = std::uint32_t;
// The account's 64-bit id; always SteamId64Base + an AccountNumber, so it fits int64.
using SteamId64 = std::int64_t;

inline constexpr SteamId64 SteamId64Base = 76561197960265728;  // 0x0110000100000000

inline constexpr std::string_view kSteamCommunityHost = "steamcommunity.com";

// Text that should have been a number was not one.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// SteamId64Base plus the account number, which is never sign-extended.
constexpr SteamId64 SteamId64Of(AccountNumber account) {
    return SteamId64Base + static_cast<SteamId64>(account);
}

// --- Writers: each appends one text to out and builds no string of its own, so a
// batch of ids costs nothing per id but the output.

// Decimal text of any signed 64-bit value, INT64_MIN included.
void AppendInt64Text(std::string& out, std::int64_t value);
// The account number as unsigned decimal text (0 ... 4294967295).
void AppendAccountNumberText(std::string& out, AccountNumber account);
// A GUID as its digest's 16 bytes, in the order its hex text writes them.
using GuidBytes = std::array<std::uint8_t, 16>;
// MD5 of "BE" and the id's eight bytes, least significant first.
GuidBytes GuidDigestOf(SteamId64 id);
// The digest as 32 lower-case hex digits.
void AppendGuid(std::string& out, SteamId64 id);
// A digest computed elsewhere (many at once, in lanes) as AppendGuid writes it, over the
// 32 characters at.
void WriteGuidHex(std::span<char, 32> at, const GuidBytes& digest);
// 32 hex digits of either case, nothing around them; nothing when the text is not that.
std::optional<GuidBytes> ParseGuidHex(std::string_view text);
// "X:Y": X the id's lowest bit, Y = (id - SteamId64Base - X) / 2.
void AppendSteamIdText(std::string& out, SteamId64 id);
// "http://steamcommunity.com/profiles/<id>/".
void AppendProfileAddress(std::string& out, SteamId64 id);
// "http://steamcommunity.com/gid/<id>/", a group's (clan's) page.
void AppendGroupAddress(std::string& out, SteamId64 id);

// --- The window's named routines, each a new string from the writer above.

std::string AccountNumberText(AccountNumber account);
std::string Int64ToText(std::int64_t value);
std::string SteamIdText(SteamId64 id);
std::string ProfileAddress(SteamId64 id);
// Takes the id's decimal text, as the window passes it; throws EConvertError when it is
// not one.
std::string GuidFromSteamId64(std::string_view id_text);

// Strict signed decimal: an optional '-', then one or more digits, in range.
// Anything else throws EConvertError "'<text>' is not a valid integer value".
std::int64_t StrToInt64(std::string_view text);

// Lower-case hex MD5 of the text's bytes.
std::string Md5HexLower(std::string_view text);

// --- Friend codes: "XXXXX-XXXX", the account's nibbles interleaved with 8 check bits
// taken from MD5 of the account number's bytes and "OGSC", in base-32 letters.

// The letters of a friend code, 5 bits each.
inline constexpr std::string_view kFriendCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kFriendCodeLength = 10;
using FriendCodeText = std::array<char, kFriendCodeLength>;

FriendCodeText FriendCodeOf(AccountNumber account);
// The account number a code's letters carry (upper case, '-' at index 5), its check bits
// not yet compared: nothing when a letter is not one of kFriendCodeLetters.
std::optional<AccountNumber> AccountInFriendCode(const FriendCodeText& code);

}  // namespace vessmark
