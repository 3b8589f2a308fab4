// The refresh against a recording view: what it writes, in which order, and what a
// zero account or a failed lookup leaves alone.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "activeuser/activeuser.h"
#include "window/refresh.h"

namespace vessmark {
namespace {

struct RecordingView final : TIdentityView {
    std::array<std::string, 4> fields;
    std::string hint, caption;
    bool link_visible = false;
    std::vector<std::string> writes;  // in order, e.g. "UIDx64=..."

    void SetFieldText(IdentityField field, std::string_view text) override {
        static constexpr const char* kNames[] = {"UIDx32", "UIDx64", "GUID", "Steam_ID"};
        fields[static_cast<int>(field)] = text;
        writes.push_back(std::string(kNames[static_cast<int>(field)]) + "=" + std::string(text));
    }
    void SetLinkHint(std::string_view text) override {
        hint = text;
        writes.push_back("hint=" + hint);
    }
    void SetLinkCaption(std::string_view text) override {
        caption = text;
        writes.push_back("caption=" + caption);
    }
    void ShowLink() override {
        link_visible = true;
        writes.push_back("show");
    }
};

class Refresh : public ::testing::Test {
  protected:
    void SetUp() override { CurrentSteamId64 = 0; }

    void RefreshWith(AccountNumber account) {
        UpdateIdentifiers(view, [account] { return account; });
    }

    RecordingView view;
};

constexpr const char* kNotRunning = "Не запушен Steam";

TEST_F(Refresh, BeforeTheFirstReadNothingIsShown) {
    EXPECT_EQ(CurrentSteamId64, 0);
    EXPECT_FALSE(view.link_visible);
}

TEST_F(Refresh, AccountFillsEveryFieldInOrder) {
    RefreshWith(1);
    const std::string address = "http://steamcommunity.com/profiles/76561197960265729/";
    const std::vector<std::string> expected = {
        "UIDx32=1",     "UIDx64=76561197960265729", "GUID=74ae012b5407e0a3cc2cd82ec1f8ba7d",
        "Steam_ID=1:0", "hint=" + address,          "caption=Профиль: " + address,
        "show",
    };
    EXPECT_EQ(view.writes, expected);
    EXPECT_EQ(CurrentSteamId64, 76561197960265729);
}

TEST_F(Refresh, TopBitAccountIsNotSignExtended) {
    RefreshWith(4294967295u);
    EXPECT_EQ(view.fields[0], "4294967295");
    EXPECT_EQ(view.fields[1], "76561202255233023");
    EXPECT_EQ(view.fields[3], "1:2147483647");
    EXPECT_EQ(CurrentSteamId64, 76561202255233023);
}

TEST_F(Refresh, ZeroMarksTheFirstThreeFieldsAndKeepsTheRest) {
    RefreshWith(12345);
    const RecordingView before = view;
    view.writes.clear();

    RefreshWith(0);
    const std::vector<std::string> expected = {std::string("UIDx32=") + kNotRunning,
                                               std::string("UIDx64=") + kNotRunning,
                                               std::string("GUID=") + kNotRunning};
    EXPECT_EQ(view.writes, expected);
    EXPECT_EQ(view.fields[3], before.fields[3]);
    EXPECT_EQ(view.caption, before.caption);
    EXPECT_EQ(view.hint, before.hint);
    EXPECT_TRUE(view.link_visible);
    EXPECT_EQ(CurrentSteamId64, SteamId64Base + 12345);
}

TEST_F(Refresh, ZeroOnAFreshWindowLeavesTheLinkHidden) {
    RefreshWith(0);
    EXPECT_EQ(view.fields[3], "");
    EXPECT_FALSE(view.link_visible);
    EXPECT_EQ(CurrentSteamId64, 0);
}

TEST_F(Refresh, FailedLookupChangesNothingAndPropagatesUntouched) {
    RefreshWith(7);
    view.writes.clear();
    const ERegistryException failure("Failed to get data for 'ActiveUser'");
    try {
        UpdateIdentifiers(view, [&]() -> AccountNumber { throw failure; });
        ADD_FAILURE() << "the failure did not propagate";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), failure.what());
    }
    EXPECT_TRUE(view.writes.empty());
    EXPECT_EQ(view.fields[0], "7");
    EXPECT_EQ(CurrentSteamId64, SteamId64Base + 7);
}

TEST_F(Refresh, SameAccountTwiceWritesTheSameTexts) {
    RefreshWith(2);
    const RecordingView first = view;
    RefreshWith(2);
    EXPECT_EQ(view.fields, first.fields);
    EXPECT_EQ(view.caption, first.caption);
    EXPECT_EQ(view.hint, first.hint);
}

}  // namespace
}  // namespace vessmark
