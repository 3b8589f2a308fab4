// Reading and writing every id form, against values computed outside this code.

#include "convert/read_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/fields.h"
#include "fixture.h"
#include "identity/identity.h"

namespace vessmark {
namespace {

// Checks the writers and the parser against each other and against fixed values. AppendField,
// reached through Format for individual accounts, writes a form, ParseSteamId reads it back, and
// the result is compared as a whole id, so type, universe and instance count as well as the
// account. Fixture rows and a repeatable spread of accounts feed the round trips, and a further
// test walks the other types, universes and instances. The remaining tests hold the exact reason
// for each refused text, and the look-alikes that go to other matchers: profile names, GUIDs and
// field names.
std::string Format(IdField field, AccountNumber account, int steam2_prefix = 0) {
    std::string out;
    AppendField(out, field, SteamIdParts::Individual(account), FormatOptions{steam2_prefix});
    return out;
}

// Works on ASCII letters alone, which lie 32 apart ('a' is 97, 'A' is 65), and does not depend on
// the locale. Bytes of a multi-byte UTF-8 character fall outside the range and stay as they are.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text;
}

// The inverse of Upper, with the same limits. Mixed input such as "STEAM_0:1:5" changes in its
// letters only and keeps its digits, colons and underscore.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

// Accounts across the whole range: the fixture's and a spread of others.
std::vector<AccountNumber> SampleAccounts() {
    std::vector<AccountNumber> accounts;
    for (const fixture::Row& row : fixture::kRows) accounts.push_back(row.account);
    // The seed is fixed, so a failing account comes up again on the next run. It must not be 0:
    // the three shift-and-xor steps below would then give 0 for ever.
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 3000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The shift runs from 0 to 31 and starts over, so a shift of 0 keeps up to ten decimal
        // digits, 28 leaves 0 to 15, and 31 leaves 0 or 1.
        accounts.push_back(x >> (i % 32));  // short and long numbers alike
    }
    // The larger shifts often leave 0, which is no valid account and would fail each round trip.
    std::erase(accounts, 0u);
    return accounts;
}

TEST(IdFormats, WriteEveryFormLikeTheFixture) {
    for (const fixture::Row& row : fixture::kRows) {
        SCOPED_TRACE(row.account);
        EXPECT_EQ(Format(IdField::Account, row.account), std::to_string(row.account));
        EXPECT_EQ(Format(IdField::Id64, row.account), row.id64);
        EXPECT_EQ(Format(IdField::Guid, row.account), row.guid);
        EXPECT_EQ(Format(IdField::SteamId, row.account), row.steamid);
        EXPECT_EQ(Format(IdField::Profile, row.account), row.profile);
        EXPECT_EQ(Format(IdField::Steam2, row.account), row.steam2);
        EXPECT_EQ(Format(IdField::Steam3, row.account), row.steam3);
        EXPECT_EQ(Format(IdField::Invite, row.account), row.invite);
        EXPECT_EQ(Format(IdField::FriendCode, row.account), row.friend_code);
        std::string steam1(row.steam2);
        // Index 6 is the X of STEAM_X:Y:Z, after the six characters of "STEAM_". Prefix 1 must
        // change that digit and nothing else.
        steam1[6] = '1';
        EXPECT_EQ(Format(IdField::Steam2, row.account, 1), steam1);
    }
}

// The writers build in place what the identity core returns as strings; they must agree.
TEST(IdFormats, AgreeWithTheIdentityCore) {
    for (const AccountNumber account : SampleAccounts()) {
        SCOPED_TRACE(account);
        const SteamId64 id = SteamId64Of(account);
        EXPECT_EQ(Format(IdField::Account, account), AccountNumberText(account));
        EXPECT_EQ(Format(IdField::Id64, account), Int64ToText(id));
        // The GUID is made from the decimal text of the SteamID64, so the number is turned into
        // text before it is handed over.
        EXPECT_EQ(Format(IdField::Guid, account), GuidFromSteamId64(Int64ToText(id)));
        EXPECT_EQ(Format(IdField::SteamId, account), SteamIdText(id));
        EXPECT_EQ(Format(IdField::Profile, account), ProfileAddress(id));
    }
}

TEST(IdParsing, ReadEveryFormOfTheFixture) {
    for (const fixture::Row& row : fixture::kRows) {
        const std::string account = std::to_string(row.account);
        // Dropping the first seven characters, "STEAM_0", leaves ":Y:Z" to follow the other
        // prefix.
        const std::string steam1 = "STEAM_1" + std::string(row.steam2.substr(7));
        const std::string steam3 = std::string(row.steam3);
        const std::string profile(row.profile);
        // The profile starts with "http"; from index 4 on it is "://" and the rest, so only the
        // scheme changes.
        const std::string https = "https" + profile.substr(4);
        const std::string invite(row.invite);
        std::string undashed_invite = invite;
        std::erase(undashed_invite, '-');
        const std::string id64(row.id64);
        std::vector<std::string> forms = {
            account,
            id64,
            std::string(row.steamid),
            std::string(row.steam2),
            Lower(std::string(row.steam2)),
            steam1,
            steam3,
            steam3.substr(0, steam3.size() - 1) + ":1]",
            Lower(steam3),
            profile,
            profile.substr(0, profile.size() - 1),
            https + "games/?tab=all",
            Upper(https),
            // Addresses as pasted: no scheme, www., a query or fragment, Steam3 inside.
            "steamcommunity.com/profiles/" + id64,
            "www.steamcommunity.com/profiles/" + id64 + "/",
            "https://WWW.SteamCommunity.COM/profiles/" + id64,
            "https://steamcommunity.com/profiles/" + id64 + "?l=english",
            "https://steamcommunity.com/profiles/" + id64 + "#top",
            "https://steamcommunity.com/profiles/" + steam3 + "/",
            "https://s.team/p/" + invite,
            "https://s.team/p/" + undashed_invite + "#x",
            "s.team/p/" + Upper(invite) + "?utm=chat",
            "https://s.team/p/" + invite + "/QWERTYUI",
            "http://steamcommunity.com/user/" + invite + "/",
            "steamcommunity.com/user/" + undashed_invite,
            std::string(row.friend_code),
            Lower(std::string(row.friend_code)),
            " \t" + account + " \r\n",
            // Spaces from web pages and chat: no-break, thin, zero-width, BOM, ideographic.
            "\xC2\xA0" + account + "\xE2\x80\x8B",
            "\xE3\x80\x80\xEF\xBB\xBF" + steam3 + "\xE2\x80\x89\xE2\x80\xAF",
        };
        // A bare invite code only as Steam shows it: four or more letters, dashed.
        if (undashed_invite.size() >= 4) {
            // Below four letters a bare code is refused and its link alone is read: account 819 is
            // "fff", which would fail here but passes in the s.team forms above.
            forms.push_back(invite);
            forms.push_back(Upper(invite));
        }
        for (const std::string& form : forms) {
            // An empty text is a rejection by rule, so a form that comes out empty is passed over.
            if (form.empty()) continue;
            SCOPED_TRACE(form);
            const ParsedId id = ParseSteamId(form);
            EXPECT_EQ(id.reason, "");
            // The whole id is compared, so STEAM_0 and STEAM_1 must both give the public universe,
            // and a Steam3 text with ":1" must equal the one without it.
            EXPECT_EQ(id.id, SteamIdParts::Individual(row.account));
        }
    }
}

TEST(IdParsing, PublishedPairs) {
    // The SteamID64 less 76561197960265728 is 22202, the account that the friend code must give as
    // well.
    EXPECT_EQ(ParseSteamId("SUCVS-FADA").id.account, ParseSteamId("76561197960287930").id.account);
    EXPECT_EQ(Format(IdField::FriendCode, ParseSteamId("76561197960287930").id.account),
              "SUCVS-FADA");
    // An invite code is the account in hex with the letters bcdfghjkmnpqrtvw for 0 to 15: q p n p
    // m n are 11 10 9 10 8 9, or 0xBA9A89, which is 12229257.
    EXPECT_EQ(ParseSteamId("qpn-pmn").id.account, 12229257u);
    EXPECT_EQ(Format(IdField::Invite, 12229257), "qpn-pmn");
    // Three times f, whose value is 3, is 0x333, or 819. The code is too short to be taken bare,
    // so it is given as a link.
    EXPECT_EQ(ParseSteamId("https://s.team/p/fff").id.account, 819u);
    // Eight letters, the most an invite code has: the highest account.
    EXPECT_EQ(ParseSteamId("https://s.team/p/wwww-wwww").id.account, 4294967295u);
    EXPECT_EQ(Format(IdField::Invite, 4294967295u), "wwww-wwww");
    EXPECT_EQ(Format(IdField::Invite, 819), "fff");
    // The account is twice Z plus Y: 2 * 4491990 + 0 is 8983980. An odd account has Y = 1.
    EXPECT_EQ(ParseSteamId("STEAM_0:0:4491990").id.account, 8983980u);
    EXPECT_EQ(Format(IdField::Steam2, 8983980), "STEAM_0:0:4491990");
}

// Every written form reads back as the account it was written for.
TEST(IdParsing, EveryWrittenFormReadsBack) {
    for (const AccountNumber account : SampleAccounts()) {
        for (const IdFieldInfo& entry : kIdFields) {
            // A digest, a clan's address, the parts' names and the form read are no way back.
            if (entry.field == IdField::Guid || entry.field == IdField::Dayz ||
                entry.field >= IdField::Group) {
                continue;
            }
            // The prefix changes the Steam2 text alone. Both spellings must read back as the same
            // id, so the 0 of STEAM_0 may not be taken for a universe of its own.
            for (const int prefix : {0, 1}) {
                std::string text = Format(entry.field, account, prefix);
                // A short invite code is only taken as its link.
                if (entry.field == IdField::Invite) text = "https://s.team/p/" + text;
                const ParsedId id = ParseSteamId(text);
                // A fault in one writer would show for thousands of accounts, so the test stops at
                // the first one and names the text.
                ASSERT_TRUE(id.ok()) << text << ": " << id.reason;
                ASSERT_EQ(id.id, SteamIdParts::Individual(account)) << text;
            }
        }
    }
}

// Every form written of an id of any kind, universe and instance reads back as that
// same id: a form that cannot carry the universe or the instance is not written at all,
// so no output ever names two accounts.
TEST(IdParsing, EveryFormOfEveryKindReadsBackAsTheSameId) {
    // An individual's instance may be at most 4, so 0 to 4 pass for it and 5 is the first one
    // over. The flags are tried alone, together and with low bits set, since a form that dropped
    // either part would read back as another id.
    constexpr std::uint32_t kInstances[] = {0,
                                            1,
                                            2,
                                            3,
                                            4,
                                            5,
                                            kMaxInstance,
                                            kClanChatFlag,
                                            kLobbyChatFlag,
                                            kClanChatFlag | kLobbyChatFlag,
                                            kClanChatFlag | 5,
                                            kLobbyChatFlag | 7,
                                            0x20000};
    // The smallest and the largest account are both here: 1 gives the one-letter invite code "c",
    // and 0xFFFFFFFF fills all 32 bits, so a writer or parser that treats it as signed or
    // overflows fails.
    constexpr AccountNumber kAccounts[] = {1, 7, 12229257, 0xFFFFFFFFu};
    // The forms that are an id's text; the others are its parts or a digest.
    constexpr IdField kReadBack[] = {IdField::Id64,       IdField::SteamId, IdField::Profile,
                                     IdField::Steam2,     IdField::Steam3,  IdField::Invite,
                                     IdField::FriendCode, IdField::FiveM,   IdField::Group};
    // Counts the round trips made, because the two skips below could otherwise leave the test
    // passing with nothing compared.
    int checked = 0;
    // The type takes four bits of a SteamID64, so 0 to 15 covers each value it can hold, those
    // that name no type included.
    for (std::uint8_t type = 0; type < 16; ++type) {
        // Universes 0 and 5 are not Steam's, and the parser refuses them, so 1 to 4 is the full
        // range.
        for (std::uint8_t universe = 1; universe <= 4; ++universe) {
            for (const std::uint32_t instance : kInstances) {
                for (const AccountNumber account : kAccounts) {
                    const SteamIdParts id{universe, static_cast<AccountType>(type), instance,
                                          account};
                    // Most combinations are no valid id, such as an individual with instance 5.
                    // The parser would refuse their text, so they have nothing to read back.
                    if (!SteamIdProblem(id).empty()) continue;
                    for (const int prefix : {0, 1}) {
                        for (const IdField field : kReadBack) {
                            // A form that would lose part of this id is not offered for it. If
                            // HasField wrongly said yes, the comparison of the whole SteamID64
                            // below would show the lost part.
                            if (!HasField(field, id)) continue;
                            std::string text;
                            // The text starts as the link and AppendField adds the code after it.
                            // Bare, the codes of accounts 1 and 7, "c" and "k", would be refused
                            // as too short.
                            if (field == IdField::Invite) text = kInviteLinkPrefix;
                            AppendField(text, field, id, FormatOptions{prefix});
                            const ParsedId back = ParseSteamId(text);
                            ASSERT_TRUE(back.ok()) << text << ": " << back.reason;
                            // The SteamID64 packs universe, type, instance and account into one
                            // number, so a difference in any of the four fails here.
                            ASSERT_EQ(back.id.Id64(), id.Id64())
                                << text << " of " << id.Id64() << " (" << FieldTitle(field) << ")";
                            ++checked;
                        }
                    }
                    // Guards the opposite fault: HasField saying no too often would shrink the
                    // loop above without failing it, so these two fields are required of each
                    // valid individual, whatever its universe and instance.
                    if (id.type == AccountType::Individual) {
                        // The window shows the GUID of any id64; the other forms say which.
                        EXPECT_TRUE(HasField(IdField::Guid, id)) << id.Id64();
                        EXPECT_TRUE(HasField(IdField::Profile, id)) << id.Id64();
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

// Pairs an input with the whole reason it must give. The input is a C string, so a row cannot hold
// a NUL byte.
struct Reject {
    const char* input;
    const char* reason;
};

// Shared by the rows whose brackets or number of parts are wrong. Once the shape holds, a wrong
// letter, universe or number gets a reason of its own.
constexpr const char* kSteam3Shape =
    "expected [L:U:N] or [L:U:N:I]: a type letter, the universe, the account number";
// Shared by codes that are too short, undashed or dashed in the wrong place. A word such as "tv"
// uses invite letters alone and would otherwise become a player's account.
constexpr const char* kBareInviteReason =
    "a bare invite code has four or more letters with a dash in the middle, as Steam shows it "
    "(qpn-pmn); give a shorter or undashed code as a link, https://s.team/p/CODE";

// The limits follow from the bit layout. 76561202255233024 is 76561197960265728 plus 2^32, so the
// account has run over into the instance, giving instance 2 and account 0. 364791574111977477 is
// universe 5, an individual, instance 1, account 5. Z ends at 2147483647 because 2 * 2147483647 +
// 1 is 4294967295, the highest account. A number in the gap between accounts and SteamID64s, such
// as 4294967296, gets the reason that names both ranges.
constexpr Reject kRejects[] = {
    {"", "expected an id, found an empty text"},
    {" \t ", "expected an id, found an empty text"},
    {"hello",
     "expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile "
     "address, an invite code or a friend code"},
    {"-5",
     "expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile "
     "address, an invite code or a friend code"},
    // Numbers
    {"0", "the account number must not be 0"},
    {"76561197960265728", "the account number must not be 0"},
    {"4294967296",
     "expected an account number (1 to 4294967295) or a SteamID64 "
     "(76561197960265729 to 76561202255233023)"},
    {"99999999999999999999999",
     "expected an account number (1 to 4294967295) or a SteamID64 "
     "(76561197960265729 to 76561202255233023)"},
    {"76561202255233024", "the account number must not be 0"},  // instance 2, account 0
    {"76561197960265728000",
     "expected an account number (1 to 4294967295) or a SteamID64 "
     "(76561197960265729 to 76561202255233023)"},
    {"364791574111977477", "universe 5 is not a Steam universe"},
    {"103582791429521408", "a clan id's account number must not be 0"},
    {"76561197960287930x", "unexpected text after the number"},
    {"76561197960287930 1", "unexpected text after the number"},
    // Steam2
    {"STEAM_0:1:9999999999", "Z must be at most 2147483647"},
    {"STEAM_0:1:2147483648", "Z must be at most 2147483647"},
    {"STEAM_5:1:5", "universe 5 is not a Steam universe"},
    {"STEAM_256:1:5", "X must be the universe, 0 to 4"},
    {"STEAM_0:2:5", "Y must be 0 or 1"},
    {"STEAM_0:0:0", "the account number must not be 0"},
    {"STEAM_0:1", "expected STEAM_X:Y:Z, three numbers"},
    {"STEAM_0:1:5:", "expected STEAM_X:Y:Z, three numbers"},
    {"STEAM_0:1:5x", "expected STEAM_X:Y:Z, three numbers"},
    {"STEAM_0:1:-5", "expected STEAM_X:Y:Z, three numbers"},
    // Short X:Y
    {"2:5", "X must be 0 or 1"},
    {"1:2147483648", "Y must be at most 2147483647"},
    {"0:0", "the account number must not be 0"},
    {"1:2:3", "expected X:Y, two numbers"},
    {"1:", "expected X:Y, two numbers"},
    // Steam3
    {"[U:1:0]", "the account number must not be 0"},
    {"[U:1:4294967296]", "N must be at most 4294967295"},
    {"[U:0:5]", "universe 0 is not a Steam universe"},
    {"[U:256:5]", "U must be the universe, 1 to 4"},
    {"[Q:1:5]", "the type letter must be one of U M G A P C g T L c a"},
    {"[U:1:5:5]", "an individual id's instance is at most 4"},
    {"[U:1:5", kSteam3Shape},
    {"[U:1:5]x", kSteam3Shape},
    {"[U:1:5:1:1]", kSteam3Shape},
    {"[U:1:]", kSteam3Shape},
    // Addresses: the part that is wrong is named
    {"https://steamcommunity.com/id/gaben",
     "a /id/ address is a profile's chosen name; --resolve looks it up on steamcommunity.com"},
    {"https://steamcommunity.com/profiles/", "expected a SteamID64 or [U:1:N] after /profiles/"},
    {"https://steamcommunity.com/profiles/12229257",
     "expected a SteamID64 or [U:1:N] after /profiles/"},
    {"https://steamcommunity.com/profiles/76561197960287930x/",
     "expected a SteamID64 or [U:1:N] after /profiles/"},
    {"steamcommunity.com/profiles/76561197960287930%20",
     "expected a SteamID64 or [U:1:N] after /profiles/"},
    {"https://steamcommunity.com/profiles/364791574111977477",
     "universe 5 is not a Steam universe"},
    {"https://steamcommunity.com/profiles/103582791429521412",
     "a /profiles/ address holds an individual's id"},
    {"https://steamcommunity.com/gid/76561197972494985", "a /gid/ address holds a clan id"},
    {"https://steamcommunity.com/gid/", "expected a SteamID64 or [g:1:N] after /gid/"},
    {"https://steamcommunity.com/profiles/[U:1:0]", "the account number must not be 0"},
    {"https://example.com/profiles/76561197960287930",
     "the address's host must be steamcommunity.com or s.team"},
    {"https://steamcommunity.com.example.com/profiles/76561197960287930",
     "the address's host must be steamcommunity.com or s.team"},
    {"https://steamcommunity.com:8080/profiles/76561197960287930",
     "the address's host must be steamcommunity.com or s.team"},
    {"ftp://steamcommunity.com/profiles/76561197960287930",
     "an address starts with https://, http:// or its host"},
    {"https://steamcommunity.com/groups/valve",
     "expected /profiles/, /gid/, /user/ or /id/ after steamcommunity.com"},
    {"steamcommunity.com", "expected /profiles/, /gid/, /user/ or /id/ after steamcommunity.com"},
    {"https://s.team/qpn-pmn", "expected /p/ after s.team"},
    {"https://s.team/p/", "an invite code has 1 to 8 letters"},
    {"https://s.team/p/qpn-pma", "an invite code's letters are bcdfghjkmnpqrtvw"},
    // Invite codes: bare only as Steam shows them, so no stray word becomes a player
    {"b", kBareInviteReason},
    {"tv", kBareInviteReason},
    {"F", kBareInviteReason},
    {"fff", kBareInviteReason},
    {"q-pn", kBareInviteReason},  // three letters, dashed: still a stray word's length
    {"qpnpmn", kBareInviteReason},
    {"qp-npmn", kBareInviteReason},
    {"qpn-pm-n", kBareInviteReason},
    {"-", kBareInviteReason},
    {"bqpn-pmnb", "an invite code never starts with b"},
    // Nine letters and more are over 32 bits: never cut to another account's 32.
    {"cbbb-bbbbc", "an invite code has 1 to 8 letters"},
    {"https://s.team/p/cbbbbbbbc", "an invite code has 1 to 8 letters"},
    {"cbbbb-bbbbb", "an invite code has 1 to 8 letters"},
    {"https://s.team/p/b", "the account number must not be 0"},
    // Text that is not UTF-8 is said to be so
    {"\xFF"
     "12229257",
     "the text is not UTF-8"},
    {"12229257\xC3", "the text is not UTF-8"},
    // Friend codes
    {"SUCVS-FADB", "the friend code does not check out (a mistyped letter?)"},
    {"SUCVS-FAD1", "a friend code's letters are A to Z without I and O, and 2 to 9"},
    {"SUCVS-FADO", "a friend code's letters are A to Z without I and O, and 2 to 9"},
    {"AAAAA-AAAA", "the friend code does not check out (a mistyped letter?)"},
    {"AEJJS-ABCA", "the account number must not be 0"},  // the valid code of account 0
};

TEST(IdParsing, RejectsSayWhy) {
    for (const Reject& reject : kRejects) {
        const ParsedId id = ParseSteamId(reject.input);
        // The reason is compared word for word, so rewording one in the parser means changing its
        // rows here. A mismatch does not end the loop, and one run lists each row that differs.
        EXPECT_EQ(id.reason, reject.reason) << "input: '" << reject.input << "'";
    }
}

// One mistyped letter is caught unless it happens to spell another account's valid
// code (8 check bits: about one change in 256); it never reads as the wrong account.
TEST(IdParsing, MistypedFriendCodesAreCaught) {
    int changes = 0;
    int caught = 0;
    for (const fixture::Row& row : fixture::kRows) {
        for (std::size_t at = 0; at < row.friend_code.size(); ++at) {
            // Index 5 is the dash of a code such as SUCVS-FADA, which leaves nine letters to
            // change.
            if (at == 5) continue;
            // The alphabet has 32 letters (24 of A to Z, and 2 to 9), so each place gets 31
            // changes and a row 279.
            for (const char letter : kFriendCodeLetters) {
                std::string code(row.friend_code);
                // Putting the same letter back is no mistake and would read as the right account,
                // failing the check below.
                if (code[at] == letter) continue;
                code[at] = letter;
                ++changes;
                const ParsedId id = ParseSteamId(code);
                if (!id.ok()) {
                    ++caught;
                    continue;
                }
                // A changed code that is accepted must belong to someone else. The next check
                // writes that account's code again and wants the same letters, which shows it is
                // that account's true code and not a loose reading.
                EXPECT_NE(id.id.account, row.account) << code;
                EXPECT_EQ(Format(IdField::FriendCode, id.id.account), code);
            }
        }
    }
    // About 255 in 256 should be caught, or 99.6 percent, so 97 leaves room for chance. The
    // division is in whole numbers: one row's 279 changes need more than 270 caught.
    EXPECT_GT(caught, changes * 97 / 100) << caught << " of " << changes;
}

TEST(ProfileName, MatchesTheAddressFormsAndChecksTheName) {
    // Matched with an empty name means the form is right and the name is not, while not matched
    // leaves the text to other parsers. The host and "id" are read in either case, but the name
    // keeps its own, as "Abc" does. The length limit is tried on both sides: 32 characters pass
    // and 33 do not, two pass and one does not.
    const struct {
        std::string_view text;
        bool matched;
        std::string_view name;
    } cases[] = {
        {"https://steamcommunity.com/id/gabelogannewell", true, "gabelogannewell"},
        {"http://steamcommunity.com/id/Some_Name-1/", true, "Some_Name-1"},
        {"steamcommunity.com/id/abc/games/?tab=all", true, "abc"},
        {"HTTPS://STEAMCOMMUNITY.COM/ID/Abc", true, "Abc"},
        {"www.steamcommunity.com/id/abc?l=english", true, "abc"},
        {"https://www.steamcommunity.com/id/abc#top", true, "abc"},
        {" \tid/xy\r\n", true, "xy"},
        {"id/12345678901234567890123456789012", true, "12345678901234567890123456789012"},
        // Not a profile name's form: other parsers get the text.
        {"76561197960287930", false, {}},
        {"https://steamcommunity.com/profiles/76561197960287930", false, {}},
        {"https://id/abc", false, {}},
        {"www.id/abc", false, {}},
        {"https://steamcommunity.com.example/id/abc", false, {}},
        {"xid/abc", false, {}},
        // The form, with a name Steam never gives.
        {"id/a", true, {}},
        {"id/123456789012345678901234567890123", true, {}},
        {"id/", true, {}},
        {"steamcommunity.com/id//abc", true, {}},
        {"id/na.me", true, {}},
        {"id/name!", true, {}},
        {"id/na me", true, {}},
        {"id/\xD0\xB8\xD0\xBC\xD1\x8F", true, {}},
        {"id/%41bc", true, {}},
    };
    for (const auto& c : cases) {
        const ProfileNameMatch match = MatchProfileName(c.text);
        EXPECT_EQ(match.matched, c.matched) << c.text;
        EXPECT_EQ(match.name, c.name) << c.text;
        // A bad name has to carry the reason, as no other parser will be asked. A good name and a
        // text of another form both leave it empty.
        if (c.matched && c.name.empty()) {
            EXPECT_EQ(match.reason, "a profile name has 2 to 32 letters, digits, '_' or '-'");
        } else {
            EXPECT_EQ(match.reason, "") << c.text;
        }
    }
}

TEST(Guid, ThirtyTwoHexDigitsInEitherCase) {
    EXPECT_TRUE(IsGuidText("8d3cb34e5ac9dc18d1971fa3378d3c0c"));
    // Upper case, a leading space and the CR of a Windows line end are accepted, so a line can be
    // tested before it is trimmed.
    EXPECT_TRUE(IsGuidText(" 8D3CB34E5AC9DC18D1971FA3378D3C0C\r"));
    // One digit short here and one over in the next check: the length must be exactly 32, with no
    // cutting to the first 32 digits.
    EXPECT_FALSE(IsGuidText("8d3cb34e5ac9dc18d1971fa3378d3c0"));
    EXPECT_FALSE(IsGuidText("8d3cb34e5ac9dc18d1971fa3378d3c0c0"));
    // The digits are right in number, but the dashed UUID spelling is not taken, nor is a g among
    // the digits below.
    EXPECT_FALSE(IsGuidText("8d3cb34e-5ac9-dc18-d197-1fa3378d3c0c"));
    EXPECT_FALSE(IsGuidText("8d3cb34e5ac9dc18d1971fa3378d3c0g"));
}

TEST(IdFields, NameEveryFieldOnce) {
    for (const IdFieldInfo& entry : kIdFields) {
        // The look-up has to return the entry's own field. If two fields shared a name, one of
        // them would get the other's back and fail here.
        EXPECT_EQ(IdFieldByName(entry.name), entry.field) << entry.name;
    }
    // Names match in their exact case, so "guid" is a field and "GUID" is not; an empty name finds
    // nothing either.
    EXPECT_EQ(IdFieldByName("GUID"), std::nullopt);
    EXPECT_EQ(IdFieldByName(""), std::nullopt);
}

}  // namespace
}  // namespace vessmark
