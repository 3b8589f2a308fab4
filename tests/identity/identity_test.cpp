// Everything the window shows, for the account numbers at the edges of the range.
// Expected GUIDs were computed independently: python3 hashlib.md5(b"BE" + struct.pack("<q", id)).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "identity/identity.h"

namespace vessmark {
namespace {

struct AccountCase {
    AccountNumber account;
    const char* account_text;
    const char* id_text;
    const char* steam_id;
    const char* guid;
};

constexpr AccountCase kAccounts[] = {
    {1, "1", "76561197960265729", "1:0", "74ae012b5407e0a3cc2cd82ec1f8ba7d"},
    {2, "2", "76561197960265730", "0:1", "0cc99e3ab77a8a2037d278816f3c9ca7"},
    {2147483648u, "2147483648", "76561200107749376", "0:1073741824",
     "4f070128fd4a7ed014d494c1363fade1"},
    {4294967295u, "4294967295", "76561202255233023", "1:2147483647",
     "c6bcf755d1687164e88c3755eb045391"},
    {12345, "12345", "76561197960278073", "1:6172", "300a55254013b36d643a8d72232b28ac"},
};

TEST(Identity, EveryRoutineOverTheAccountRange) {
    for (const AccountCase& c : kAccounts) {
        SCOPED_TRACE(c.account_text);
        const SteamId64 id = SteamId64Of(c.account);
        EXPECT_EQ(AccountNumberText(c.account), c.account_text);
        EXPECT_EQ(Int64ToText(id), c.id_text);
        // The high half is always 0x01100001: the top bit of the account is not sign-extended.
        EXPECT_EQ(static_cast<std::uint64_t>(id) >> 32, 0x01100001u);
        EXPECT_EQ(static_cast<std::uint32_t>(id), c.account);
        EXPECT_EQ(SteamIdText(id), c.steam_id);
        EXPECT_EQ(ProfileAddress(id),
                  std::string("http://steamcommunity.com/profiles/") + c.id_text + "/");
        EXPECT_EQ(GuidFromSteamId64(Int64ToText(id)), c.guid);
    }
}

TEST(Identity, GuidTextIsAlways32LowerHexDigits) {
    for (AccountNumber account = 0; account < 2000; account += 7) {
        const std::string guid = GuidFromSteamId64(Int64ToText(SteamId64Of(account)));
        ASSERT_EQ(guid.size(), 32u);
        ASSERT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
    }
}

TEST(Identity, Int64ToTextCoversTheWholeRange) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(Int64ToText(0), "0");
    EXPECT_EQ(Int64ToText(-1), "-1");
    EXPECT_EQ(Int64ToText(kMax), "9223372036854775807");
    EXPECT_EQ(Int64ToText(kMin), "-9223372036854775808");
    EXPECT_EQ(AccountNumberText(0), "0");
}

TEST(Identity, StrToInt64RoundTripsTheEdges) {
    constexpr std::int64_t kValues[] = {0,
                                        1,
                                        -1,
                                        10,
                                        -10,
                                        SteamId64Base,
                                        std::numeric_limits<std::int64_t>::max(),
                                        std::numeric_limits<std::int64_t>::min()};
    for (const std::int64_t v : kValues) EXPECT_EQ(StrToInt64(Int64ToText(v)), v);
    EXPECT_EQ(StrToInt64("007"), 7);
    EXPECT_EQ(StrToInt64("-0"), 0);
}

TEST(Identity, GuidOfAnyInt64HashesItsEightBytes) {
    // The routine takes any int64 text, negative ones included, as its bytes.
    EXPECT_EQ(GuidFromSteamId64("-1"), "8539e01499f87083b3a25eb30041261c");
    EXPECT_EQ(GuidFromSteamId64("-9223372036854775808"), "5be28a16347317ecec6d7c28be21d9ed");
    EXPECT_EQ(GuidFromSteamId64("9223372036854775807"), "43b4efc29d9d8b8d96a03e6fbbd16aa4");
    EXPECT_EQ(GuidFromSteamId64("0"), "da8dca043e0af0ae31dfe3b5a11181ca");
}

TEST(Identity, NonIntegerTextIsRejectedWithItsText) {
    const char* const kRejects[] = {"",
                                    "-",
                                    "+1",
                                    " 1",
                                    "1 ",
                                    "1\n",
                                    "0x10",
                                    "$10",
                                    "1e3",
                                    "12a",
                                    "1.0",
                                    "--1",
                                    "- 1",
                                    "9223372036854775808",
                                    "-9223372036854775809",
                                    "99999999999999999999",
                                    "１"};
    for (const char* text : kRejects) {
        try {
            GuidFromSteamId64(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

TEST(Identity, EmbeddedZeroByteDoesNotEndTheText) {
    EXPECT_THROW(StrToInt64(std::string("12\0"
                                        "3",
                                        4)),
                 EConvertError);
}

}  // namespace
}  // namespace vessmark
