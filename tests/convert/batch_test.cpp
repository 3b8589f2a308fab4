// The batch every front end runs, without threads or I/O: the GUID search's batch with a
// stand-in search (every GUID looked up in a small table), its answers in input order,
// what it says of a GUID no account has, of account 0's GUID and of a text meant as a
// GUID; the converter's hooks for profile names; and a line's result carrying its id.

#include "convert/batch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vessmark {
namespace {

// Written out, not computed: MD5 of "BE" and the SteamID64's bytes, as Python's hashlib
// gives them.
constexpr std::string_view kGuid12229257 = "8d3cb34e5ac9dc18d1971fa3378d3c0c";
constexpr std::string_view kGuidAccount0 = "4fc867abf98b934e9e7eeaf15170258c";

// The search's stand-in: the accounts whose GUIDs and DayZ ids it knows, and how often
// it was asked.
struct TableSearch {
    std::vector<AccountNumber> accounts;
    int calls = 0;
    std::size_t asked = 0;
    std::size_t asked_dayz = 0;
    GuidBatch::Search Function() {
        return [this](std::span<const GuidBytes> guids, std::span<const DayzBytes> dayz_ids) {
            ++calls;
            asked = guids.size();
            asked_dayz = dayz_ids.size();
            std::vector<std::optional<AccountNumber>> found(guids.size() + dayz_ids.size());
            for (const AccountNumber account : accounts) {
                const auto id64 = static_cast<std::uint64_t>(SteamId64Of(account));
                for (std::size_t i = 0; i < guids.size(); ++i) {
                    if (GuidDigestOf(SteamId64Of(account)) == guids[i]) found[i] = account;
                }
                for (std::size_t i = 0; i < dayz_ids.size(); ++i) {
                    if (DayzDigestOf(id64) == dayz_ids[i]) found[guids.size() + i] = account;
                }
            }
            return std::optional(found);
        };
    }
};

ConvertOptions Field(IdField field) {
    return {OutputFormat::Field, field, {}};
}

TEST(GuidBatch, SearchesOnceAndAnswersInInputOrder) {
    TableSearch search{{12229257, 0}};
    GuidBatch batch;
    batch.Argument(" 8D3CB34E5AC9DC18D1971FA3378D3C0C ");
    // Split mid-GUID and mid-line-end: the lines are the same however the bytes come.
    const std::string input = std::string("12229257\r\n") + std::string(kGuid12229257) +
                              "\r\n# comment\n\n00000000000000000000000000000000\n" +
                              std::string(kGuidAccount0) + "\nnonsense\n" +
                              std::string(kGuid12229257);
    for (std::size_t at = 0; at < input.size(); at += 7) batch.Feed(input.substr(at, 7));
    batch.Finish();
    ASSERT_EQ(batch.guids().size(), 5u);  // the argument's, and four lines' (000… is one)

    // Which lines were GUIDs', found or not, as a front end sees them (the page marks them).
    std::string guid_lines;
    BatchConverter converter(Field(IdField::Id64),
                             {.on_line = [&](std::uint64_t, const LineResult& line) {
                                 guid_lines.push_back(line.guid_line ? 'g' : '.');
                             }});
    ASSERT_TRUE(batch.Run(converter, search.Function()));
    EXPECT_EQ(guid_lines, "g.g..gg.g");
    EXPECT_EQ(search.calls, 1);
    EXPECT_EQ(search.asked, 5u);
    const ConvertedText& done = converter.result();
    EXPECT_EQ(done.output,
              "76561197972494985\n"  // the argument
              "76561197972494985\n"  // 12229257
              "76561197972494985\n"  // its GUID
              "\n\n"                 // comment, blank
              "\n"                   // no account has 000…
              "\n"                   // account 0's GUID
              "\n"                   // nonsense
              "76561197972494985\n");
    EXPECT_EQ(done.lines, 8u);
    EXPECT_EQ(done.rejected, 3u);
    EXPECT_EQ(done.messages,
              "line 5: '00000000000000000000000000000000' was not found: no public Steam "
              "account has this GUID\n"
              "line 6: '" +
                  std::string(kGuidAccount0) +
                  "' names no account: it is the GUID of account number 0, which Steam never "
                  "gives an account\n"
                  "line 7: 'nonsense' is not a Steam account id: expected an account number, "
                  "a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile address, an invite code or "
                  "a friend code\n");
}

// DayZ ids (SHA-256 of the SteamID64's text, in Base64, as Python's hashlib and base64
// give them) kept with the GUIDs: one search for both, answers in input order.
TEST(GuidBatch, GuidsAndDayzIdsAreSearchedTogetherAndAnsweredInOrder) {
    TableSearch search{{819, 12229257, 0}};
    GuidBatch batch;
    batch.Argument("HJzOk+aizhdrKsBICwKocUw9BbsW4MDZ4TpXpAJ/yDU=");              // 819's, + and /
    const std::string input = "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4\n" +  // no '='
                              std::string(kGuid12229257) +
                              "\nJCNShusG41ALBHLwqmAu5wINMUMVGiGONjUqccYdh4I=\n"  // account 0's
                              "HJzOk-aizhdrKsBICwKocUw9BbsW4MDZ4TpXpAJ_yDUA=\n"   // 45
                              "HJzOk-aizhdrKsBICwKocUw9BbsW4MDZ4TpXpAJ_yDQ=\n"    // no account's
                              "HJzOk-aizhdrKsBICwKocUw9BbsW4MDZ4TpXpAJ_yDU=\n";
    for (std::size_t at = 0; at < input.size(); at += 5) batch.Feed(input.substr(at, 5));
    batch.Finish();
    EXPECT_EQ(batch.guids().size(), 1u);
    EXPECT_EQ(batch.dayz_ids().size(), 5u);

    std::string marks;
    BatchConverter converter(Field(IdField::Account),
                             {.on_line = [&](std::uint64_t, const LineResult& line) {
                                 marks.push_back(line.guid_line ? 'g' : '.');
                             }});
    ASSERT_TRUE(batch.Run(converter, search.Function()));
    EXPECT_EQ(search.calls, 1);
    EXPECT_EQ(search.asked, 1u);
    EXPECT_EQ(search.asked_dayz, 5u);
    EXPECT_EQ(marks, "gggg.gg");
    EXPECT_EQ(converter.result().output, "819\n12229257\n12229257\n\n\n\n819\n");
    EXPECT_EQ(converter.result().messages,
              "line 3: 'JCNShusG41ALBHLwqmAu5wINMUMVGiGONjUqccYdh4I=' names no account: it is the "
              "DayZ id of account number 0, which Steam never gives an account\n"
              "line 4: 'HJzOk-aizhdrKsBICwKocUw9BbsW4MDZ4TpXpAJ_yDUA=' is not a Steam account "
              "id: a DayZ id is 44 characters of Base64 ending in =, or the 43 before it\n"
              "line 5: 'HJzOk-aizhdrKsBICwKocUw9BbsW4MDZ4TpXpAJ_yDQ=' was not found: no public "
              "Steam account has this DayZ id\n");

    // Without the search, a DayZ id gets the GUID's hint, and its own words.
    const ConvertedText plain =
        ConvertText("zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=\n", Field(IdField::Account));
    EXPECT_EQ(plain.messages,
              "line 1: 'zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=' is not a "
              "Steam account id: " +
                  std::string(kDayzNeedsSearch) + "\n");
}

TEST(GuidBatch, AStoppedSearchConvertsNothingAndNoGuidAsksNone) {
    GuidBatch batch;
    batch.Feed(std::string(kGuid12229257) + "\n12229257\n");
    batch.Finish();
    BatchConverter stopped(Field(IdField::Id64));
    EXPECT_FALSE(batch.Run(stopped, [](std::span<const GuidBytes>, std::span<const DayzBytes>) {
        return std::optional<std::vector<std::optional<AccountNumber>>>();
    }));
    EXPECT_EQ(stopped.result().output, "");
    EXPECT_EQ(stopped.result().lines, 0u);

    GuidBatch none;
    none.Feed("12229257\n");
    none.Finish();
    TableSearch search;
    BatchConverter converter(Field(IdField::Account));
    EXPECT_TRUE(none.Run(converter, search.Function()));
    EXPECT_EQ(search.calls, 0);
    EXPECT_EQ(converter.result().output, "12229257\n");
}

// Thirty-two digits are as long as a GUID: those that read as an id (an account number or
// a SteamID64, zero-padded) are that id, converted as they are without the search and
// never searched for; those no form reads are GUIDs.
TEST(GuidBatch, DigitsThatReadAsAnIdAreThatId) {
    const std::string padded_account = "00000000000000000000000012229257";
    const std::string padded_id64 = "00000000000000076561197972494985";
    const std::string too_big = "00000000000000000000004294967296";
    ASSERT_EQ(padded_account.size(), 32u);
    ASSERT_EQ(padded_id64.size(), 32u);
    ASSERT_EQ(too_big.size(), 32u);
    EXPECT_EQ(LineConverter::GuidOfText(padded_account), std::nullopt);
    EXPECT_EQ(LineConverter::GuidOfText(padded_id64), std::nullopt);
    EXPECT_NE(LineConverter::GuidOfText(too_big), std::nullopt);

    TableSearch search{{12229257}};
    GuidBatch batch;
    batch.Argument(padded_account);
    batch.Feed(padded_account + "\n" + padded_id64 + "\n" + too_big + "\n" +
               std::string(kGuid12229257) + "\n");
    batch.Finish();
    EXPECT_EQ(batch.guids().size(), 2u);
    BatchConverter converter(Field(IdField::Account));
    ASSERT_TRUE(batch.Run(converter, search.Function()));
    EXPECT_EQ(search.asked, 2u);
    EXPECT_EQ(converter.result().output, "12229257\n12229257\n12229257\n\n12229257\n");
    EXPECT_EQ(converter.result().messages,
              "line 3: '" + too_big + "' was not found: no public Steam account has this GUID\n");
}

// Texts meant as GUIDs, where GUIDs are searched: the reason says what a GUID looks like.
// Other texts keep their own reasons, and without the search nothing changes.
TEST(GuidBatch, TextsMeantAsGuidsAreToldWhatAGuidLooksLike) {
    const std::string guid(kGuid12229257);
    const struct {
        std::string text;
        bool near;
    } cases[] = {
        {guid.substr(1), true},    // 31 digits
        {guid + "a", true},        // 33
        {"{" + guid + "}", true},  // braces
        {"0x" + guid, true},       // a C literal
        {guid.substr(0, 8) + "-" + guid.substr(8), true},
        {"8d3cb34e5ac9dc18d1971fa3", true},  // 24, the shortest
        {"8d3cb34e5ac9dc18d1971fa", false},  // 23
        {std::string(41, 'a'), false},
        {"1234567890123456789012345678901", false},   // a number's own reason
        {"8d3cb34e5ac9dc18d1971fa3378d3c0g", false},  // not hex
    };
    for (const auto& c : cases) {
        GuidBatch batch;
        batch.Feed(c.text + "\n");
        batch.Finish();
        EXPECT_TRUE(batch.guids().empty()) << c.text;
        TableSearch search;
        BatchConverter converter({OutputFormat::Json, IdField::Guid, {}});
        ASSERT_TRUE(batch.Run(converter, search.Function()));
        const bool told = converter.result().output.find(kNearGuid) != std::string::npos;
        EXPECT_EQ(told, c.near) << c.text << "\n" << converter.result().output;

        // The plain batch (no search) keeps every reason as it was.
        const ConvertedText plain = ConvertText(c.text + "\n", {OutputFormat::Json, {}, {}});
        EXPECT_EQ(plain.output.find(kNearGuid), std::string::npos) << c.text;
    }
}

// A profile name goes to the front end's look-up; its answer is judged as the number's
// text would be.
TEST(BatchConverter, ProfileNamesAreLookedUpThroughTheHook) {
    std::map<std::string, ProfileAnswer, std::less<>> names{
        {"gabe", {76561197960287930u, {}}},
        {"nobody", {0, "no profile has this name"}},
        {"clanname", {103582791429521412u, {}}},
        {"zero", {76561197960265728u, {}}},
    };
    std::vector<std::string> asked;
    BatchConverter converter(Field(IdField::Account),
                             {.resolve_profile = [&](std::string_view name) {
                                 asked.emplace_back(name);
                                 return names.at(std::string(name));
                             }});
    for (std::string_view line :
         {"id/gabe", "https://steamcommunity.com/id/nobody/", "id/clanname", "id/zero"}) {
        converter.Line(line);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"gabe", "nobody", "clanname", "zero"}));
    EXPECT_EQ(converter.result().output, "22202\n\n4\n\n");
    EXPECT_EQ(converter.result().messages,
              "line 2: 'https://steamcommunity.com/id/nobody/' was not resolved: no profile has "
              "this name\n"
              "line 4: 'id/zero' was not resolved: the account number must not be 0\n");

    BatchConverter without(Field(IdField::Account));
    without.Line("id/gabe");
    EXPECT_EQ(without.result().messages, "line 1: 'id/gabe' is not a Steam account id: " +
                                             std::string(kProfileNameNeedsResolve) + "\n");
}

// Each line's result says what it was read as, so no front end reads it again.
TEST(BatchConverter, EachLinesResultCarriesItsId) {
    std::vector<LineResult> seen;
    TextConverter converter(
        Field(IdField::Steam2),
        {.on_line = [&](std::uint64_t, const LineResult& line) { seen.push_back(line); }});
    converter.Feed("[U:1:12229257]\n[g:1:4]\nnonsense\n\n" + std::string(kGuid12229257) + "\n");
    converter.Finish();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].has_id);
    EXPECT_EQ(seen[0].id, SteamIdParts::Individual(12229257));
    // A clan has no Steam2 form: rejected, but an id all the same.
    EXPECT_TRUE(seen[1].rejected());
    EXPECT_TRUE(seen[1].has_id);
    EXPECT_EQ(seen[1].id.type, AccountType::Clan);
    EXPECT_FALSE(seen[2].has_id);
    EXPECT_FALSE(seen[3].has_id);
    EXPECT_FALSE(seen[4].has_id);
    EXPECT_EQ(seen[4].verdict, kNotAnId);
    EXPECT_EQ(converter.result().output.substr(0, 19), "STEAM_0:1:6114628\n\n");
}

// The formats' table: every format once, the page's downloads first and in its order.
TEST(OutputFormats, TheTableNamesEachFormatOnceAndThePagesDownloadsFirst) {
    std::vector<std::string_view> downloads;
    for (const OutputFormatInfo& info : kOutputFormats) {
        EXPECT_EQ(&InfoOf(info.format), &info);
        if (!info.download.empty()) downloads.push_back(info.download);
    }
    EXPECT_EQ(downloads, (std::vector<std::string_view>{"GUIDs", "JSON Lines", "CSV"}));
    // A CSV's header comes from its writer, once, before the first line.
    const ConvertedText csv = ConvertText("", {OutputFormat::Csv, {}, {}});
    EXPECT_EQ(csv.output,
              "input,account,id64,guid,steamid,profile,steam2,steam3,invite,friend,fivem,dayz,"
              "group,type,universe,instance,form,error\r\n");
}

}  // namespace
}  // namespace vessmark
