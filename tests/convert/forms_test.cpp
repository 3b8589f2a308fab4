// FiveM's form and DayZ's id: written like the values make_fixture.py computes with
// Python's hashlib and base64, FiveM's read back as its decimal SteamID64 would be, and
// DayZ's read as a digest, its near misses told apart; and the form each line was read as.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/batch.h"
#include "convert/fields.h"
#include "convert/read_id.h"
#include "fixture.h"
#include "identity/dayz_id.h"

namespace vessmark {
namespace {

std::string Written(IdField field, AccountNumber account) {
    std::string out;
    AppendField(out, field, SteamIdParts::Individual(account), {});
    return out;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The standard alphabet's spelling of a URL-safe text.
std::string Standard(std::string text) {
    for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
    return text;
}

TEST(NewForms, WrittenAndReadLikeTheFixture) {
    int standard_spellings = 0;
    for (const fixture::Row& row : fixture::kRows) {
        SCOPED_TRACE(row.account);
        EXPECT_EQ(Written(IdField::FiveM, row.account), row.fivem);
        EXPECT_EQ(Written(IdField::Dayz, row.account), row.dayz);
        for (const std::string& text : {std::string(row.fivem), Upper(std::string(row.fivem))}) {
            const ParsedId back = ParseSteamId(text);
            EXPECT_EQ(back.reason, "") << text;
            EXPECT_EQ(back.id, SteamIdParts::Individual(row.account)) << text;
            EXPECT_EQ(back.form, ReadForm::FiveM);
        }
        const DayzBytes digest = DayzDigestOf(static_cast<std::uint64_t>(SteamId64Of(row.account)));
        const std::string dayz(row.dayz);
        for (const std::string& text : {dayz, dayz.substr(0, 43), Standard(dayz),
                                        " " + Standard(dayz).substr(0, 43) + "\r"}) {
            EXPECT_EQ(DayzOfText(text), digest) << text;
        }
        standard_spellings += Standard(dayz) != dayz;
    }
    EXPECT_GT(standard_spellings, 10);  // the alphabets differ in most of the fixture's ids
}

// "steam:" and hex is judged as the decimal text of the same value: the same id, or the
// same reason. The digit count is FiveM's 15, the count of every SteamID64's hex.
TEST(NewForms, SteamHexReadsAsItsDecimalWould) {
    const std::uint64_t values[] = {
        0x0110000100000001,  // account 1
        0x01100001FFFFFFFF,  // account 4294967295
        0x0110000100000000,  // account 0: no account
        0x0170000000000004,  // a clan
        0x0110000200000005,  // an individual of the console instance
        0x0410000100000005,  // universe 4
        0x0510000100000005,  // universe 5: none
        0x0F10000100000005,  // the largest with 15 digits
        0x0100000000000000,  // the smallest with 15 digits
    };
    for (const std::uint64_t value : values) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(value));
        const ParsedId from_hex = ParseSteamId(std::string("steam:") + hex);
        const ParsedId from_decimal = ParseSteamId(std::to_string(value));
        EXPECT_EQ(from_hex.reason, from_decimal.reason) << hex;
        if (from_hex.ok()) {
            EXPECT_EQ(from_hex.id.Id64(), value) << hex;
        }
    }
    constexpr std::string_view kLength =
        "a steam: id is 15 hex digits, the SteamID64 in hex (110000100000001 for account 1)";
    const struct {
        std::string_view text;
        std::string_view reason;
    } rejects[] = {
        {"steam:", "expected the SteamID64 in hex after steam:"},
        {"STEAM: ", "expected the SteamID64 in hex after steam:"},
        {"steam:11000010000001", kLength},    // 14 digits
        {"steam:0110000100000001", kLength},  // 16, a zero before
        {"steam:110000100ba9a89a", kLength},
        {"steam:110000100ba9a8g", "a steam: id's digits are hex, 0-9 and a-f"},
        {"steam:0x110000100ba9a8", "a steam: id's digits are hex, 0-9 and a-f"},
        {"steam: 110000100ba9a89", "a steam: id's digits are hex, 0-9 and a-f"},
        {"steam://friends/add/76561197972494985",
         "an address starts with https://, http:// or its host"},
    };
    for (const auto& reject : rejects) {
        EXPECT_EQ(ParseSteamId(reject.text).reason, reject.reason) << reject.text;
    }
}

// A DayZ id's near misses, where the search runs, say what is wrong; other texts of that
// length keep their own reasons.
TEST(NewForms, DayzIdsNearMissesSayWhatIsWrong) {
    const std::string id = "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=";   // 12229257's
    const std::string one = "ccuWIpEIrX_wmD5VsthErf1qNQbEK7IdG6fL1Il4KuA=";  // account 1's
    constexpr std::string_view kLength =
        "a DayZ id is 44 characters of Base64 ending in =, or the 43 before it";
    const struct {
        std::string text;
        std::string_view reason;  // empty: not taken for a DayZ id at all
    } cases[] = {
        {id.substr(0, 42), kLength},
        {id.substr(0, 42) + "=", kLength},
        {id.substr(0, 43) + "A=", kLength},  // 45
        {id.substr(0, 43) + "A", kLength},   // 44 without its =
        {id.substr(0, 20) + "=" + id.substr(21), "a DayZ id has = only as its last character"},
        {id.substr(0, 42) + "==", "a DayZ id has = only as its last character"},
        {id.substr(0, 20) + "." + id.substr(21),
         "a DayZ id's characters are A-Z, a-z, 0-9 and - and _ (or + and /), and = last"},
        {one.substr(0, 3) + "+" + one.substr(4),
         "a DayZ id is written with - and _ (URL-safe Base64) or with + and /, not both"},
        {id.substr(0, 42) + "5=",
         "a DayZ id's 43rd character is one of AEIMQUYcgkosw048: it holds the digest's last 4 "
         "bits and two zero bits"},
        {std::string(43, '7'), {}},                       // digits alone: a number
        {"\"" + id + "\"", {}},                           // two characters amiss
        {id.substr(0, 10) + " " + id.substr(10, 30), {}}  // 41 with a space: some other text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayzOfText(c.text), std::nullopt) << c.text;
        EXPECT_EQ(NearDayzProblem(c.text), c.reason) << c.text;
    }
    EXPECT_NE(DayzOfText(id), std::nullopt);
    EXPECT_EQ(NearDayzProblem(id), "");
}

// One vocabulary, the field names where a form is a field's: what the form field writes.
TEST(ReadForms, EachLineSaysWhatItWasReadAs) {
    std::vector<std::string_view> names;
    for (const ReadFormInfo& info : kReadForms) names.push_back(info.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"account", "id64", "steam2", "steamid",
                                                    "steam3", "profile", "group", "invite",
                                                    "friend", "fivem", "guid", "dayz", "name"}));
    const std::string input =
        "12229257\n76561197972494985\nSTEAM_1:1:6114628\n1:6114628\n[U:1:12229257]\n"
        "steamcommunity.com/profiles/[U:1:12229257]\nhttps://steamcommunity.com/gid/[g:1:4]\n"
        "103582791429521412\nqpn-pmn\nhttps://s.team/p/qpn-pmn\nALQF4-BYCA\n"
        "Steam:110000100BA9A89\n\n[g:1:4]\nnonsense\n";
    const ConvertedText field = ConvertText(input, {OutputFormat::Field, IdField::Form, {}});
    EXPECT_EQ(field.output,
              "account\nid64\nsteam2\nsteamid\nsteam3\nprofile\ngroup\nid64\ninvite\ninvite\n"
              "friend\nfivem\n\nsteam3\n\n");
    EXPECT_EQ(field.rejected, 1u);
    // In JSON and CSV, every id read from text has it.
    const ConvertedText json = ConvertText("[g:1:4]\n", {OutputFormat::Json, {}, {}});
    EXPECT_NE(json.output.find(R"("instance":0,"form":"steam3"})"), std::string::npos)
        << json.output;
    const ConvertedText csv = ConvertText("STEAM_0:1:6114628\n", {OutputFormat::Csv, {}, {}});
    EXPECT_NE(csv.output.find(",1,steam2,\r\n"), std::string::npos) << csv.output;
    // An id that was never text (--local's accounts) has none.
    std::string reason;
    EXPECT_TRUE(AppendMissingFieldReason(reason, IdField::Form, SteamIdParts::Individual(5)));
    EXPECT_EQ(reason, "an id not read from text has no form it was read as");
}

}  // namespace
}  // namespace vessmark
