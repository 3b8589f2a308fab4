#pragma once
// Everything the window shows about an account, derived from its account number.
// Pure computation: no platform calls, no global state. All texts are ASCII.

#include <cstdint>
#include <string>
#include <string_view>

namespace vessmark {

// The Steam account number; zero means no account is signed in.
using AccountNumber = std::uint32_t;
// The account's 64-bit id; always SteamId64Base + an AccountNumber, so it fits int64.
using SteamId64 = std::int64_t;

inline constexpr SteamId64 SteamId64Base = 76561197960265728;  // 0x0110000100000000

inline constexpr std::string_view SteamCommunityHost = "steamcommunity.com";

// The account number as unsigned decimal text (0 ... 4294967295).
std::string AccountNumberText(AccountNumber account);

// SteamId64Base plus the account number, which is never sign-extended.
constexpr SteamId64 SteamId64Of(AccountNumber account) {
    return SteamId64Base + static_cast<SteamId64>(account);
}

// Decimal text of any signed 64-bit value, INT64_MIN included.
std::string Int64ToText(std::int64_t value);

// Strict signed decimal: an optional '-', then one or more digits, in range.
// Anything else throws EConvertError "'<text>' is not a valid integer value".
std::int64_t StrToInt64(std::string_view text);

// "X:Y": X the id's lowest bit, Y the account number shifted right by one.
std::string SteamIdText(SteamId64 id);

// "http://steamcommunity.com/profiles/<id>/".
std::string ProfileAddress(SteamId64 id);

// 32 lower-case hex digits: MD5 of "BE" and the id's eight bytes, least significant first.
// Takes the id's decimal text; throws EConvertError when it is not one.
std::string GuidFromSteamId64(std::string_view id_text);

// Lower-case hex MD5 of the text's bytes.
std::string Md5HexLower(std::string_view text);

}  // namespace vessmark
