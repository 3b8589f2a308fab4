// Vessmark.exe as a person uses it: started for real, looked at and clicked from
// outside, with the registry value it reads set by the test.
//   ui_test.exe <Vessmark.exe> <url_recorder.exe> [gtest flags]

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

#include "ui_driver.h"

namespace vessmark::uitest {
namespace {

std::wstring g_vessmark_exe;
std::wstring g_recorder_exe;

constexpr std::string_view kNotRunning = "Не запушен Steam";
constexpr std::string_view kCopied = "Информация скопирована в буфер обмена!";
constexpr std::string_view kFailedToGet = "Failed to get data for 'ActiveUser'";
constexpr std::string_view kInvalidType = "Invalid data type for 'ActiveUser'";
constexpr std::string_view kLinkPrefix = "Профиль: ";
constexpr std::string_view kTitle = "Vessmark";  // the title Vessmark.exe gets
constexpr int kDesignHeight = -11;

// Expected texts, worked out apart from the program (python3: hashlib.md5(b"BE" +
// struct.pack("<Q", 76561197960265728 + n)).hexdigest()).
struct Account {
    DWORD number;
    std::string_view uid32, uid64, guid, steam_id;
};
constexpr Account kOne{1, "1", "76561197960265729", "74ae012b5407e0a3cc2cd82ec1f8ba7d", "1:0"};
constexpr Account kLargest{4294967295u, "4294967295", "76561202255233023",
                           "c6bcf755d1687164e88c3755eb045391", "1:2147483647"};
constexpr Account kTopBit{2147483648u, "2147483648", "76561200107749376",
                          "4f070128fd4a7ed014d494c1363fade1", "0:1073741824"};
constexpr Account kOdd{12345, "12345", "76561197960278073", "300a55254013b36d643a8d72232b28ac",
                       "1:6172"};

std::string ProfileOf(const Account& a) {
    return "http://steamcommunity.com/profiles/" + std::string(a.uid64) + "/";
}

std::string Text(HWND hwnd) {
    return ToUtf8(TextOf(hwnd));
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Describe(const Dialog& d) {
    std::string out = "title \"" + ToUtf8(d.title) + "\", texts:";
    for (const auto& t : d.texts) out += " \"" + ToUtf8(t) + "\"";
    out += ", buttons:";
    for (const auto& b : d.buttons) out += " \"" + ToUtf8(b) + "\"";
    out += d.has_icon ? ", icon" : ", no icon";
    out += ", centre " + std::to_string(d.centre.x) + "," + std::to_string(d.centre.y);
    return out;
}

// A box as the program shows them all: its text, one OK, centred on the screen, titled
// with the application title; only the error box has an icon.
void ExpectBox(const Dialog& box, std::string_view title, std::string_view message, bool icon) {
    EXPECT_EQ(ToUtf8(box.title), title) << Describe(box);
    EXPECT_TRUE(box.Shows(FromUtf8(message)))
        << "expected \"" << message << "\"; " << Describe(box);
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"}) << Describe(box);
    EXPECT_EQ(box.has_icon, icon) << Describe(box);
    EXPECT_NEAR(box.centre.x, GetSystemMetrics(SM_CXSCREEN) / 2, 2) << "not centred";
    EXPECT_NEAR(box.centre.y, GetSystemMetrics(SM_CYSCREEN) / 2, 2) << "not centred";
}

bool IsClass(HWND hwnd, std::wstring_view name) {
    return _wcsicmp(ClassOf(hwnd).c_str(), std::wstring(name).c_str()) == 0;
}

// Width of `text` in the link's face as this prefix draws it, bold or regular.
int TahomaWidth(const std::wstring& text, bool bold) {
    unique_hfont font{CreateFontW(kDesignHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma")};
    ScreenDc screen;
    HGDIOBJ old = SelectObject(screen.get(), font.get());
    SIZE size{};
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen.get(), old);
    return size.cx;
}

bool IsBlue(DWORD rgb) {
    const DWORD r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return b >= 0x80 && r < 0x60 && g < 0x60;
}

// What the link looks like on screen: blue ink per row, and the rows where it runs nearly
// the whole width (an underline; no glyph row of this caption does that).
struct LinkInk {
    std::vector<int> blue;
    std::vector<bool> line;
    int total() const { return std::accumulate(blue.begin(), blue.end(), 0); }
    bool underlined() const { return std::find(line.begin(), line.end(), true) != line.end(); }
};
LinkInk InkOf(HWND link) {
    RECT r{};
    GetWindowRect(link, &r);
    const Pixels p = CaptureScreen(r);
    LinkInk ink;
    for (int y = 0; y < p.height; ++y) {
        int count = 0, run = 0, longest = 0;
        for (int x = 0; x < p.width; ++x) {
            const bool blue = IsBlue(p.at(x, y));
            count += blue;
            run = blue ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        ink.blue.push_back(count);
        ink.line.push_back(longest * 10 >= p.width * 8);
    }
    return ink;
}
// The ink of the letters alone: rows that are an underline in either picture left out,
// so a face that loses its bold under the underline shows up as much less ink.
int LetterInk(const LinkInk& ink, const LinkInk& other) {
    int sum = 0;
    for (size_t y = 0; y < ink.blue.size() && y < other.blue.size(); ++y)
        if (!ink.line[y] && !other.line[y]) sum += ink.blue[y];
    return sum;
}

// The window's controls, found the way a person sees them: edits and button by class,
// in order from the top; captions and link by their text.
struct Controls {
    HWND main = nullptr;
    std::array<HWND, 4> fields{};  // UIDx32, UIDx64, GUID, Steam ID
    HWND button = nullptr;
    HWND link = nullptr;
    std::array<HWND, 4> captions{};
};

constexpr std::array<std::string_view, 4> kCaptionTexts = {"UIDx32", "UIDx64",
                                                           "GUID:", "Steam ID:"};

Controls FindControls(HWND main) {
    Controls c;
    c.main = main;
    std::vector<HWND> edits;
    for (HWND child : Descendants(main)) {
        const std::string text = Text(child);
        if (IsClass(child, L"Edit")) {
            edits.push_back(child);
        } else if (IsClass(child, L"Button")) {
            c.button = child;
        } else if (IsClass(child, L"Static")) {
            if (text.starts_with(kLinkPrefix)) c.link = child;
            for (size_t i = 0; i < kCaptionTexts.size(); ++i)
                if (text == kCaptionTexts[i]) c.captions[i] = child;
        }
    }
    std::sort(edits.begin(), edits.end(), [main](HWND a, HWND b) {
        return RectInClient(a, main).top < RectInClient(b, main).top;
    });
    for (size_t i = 0; i < edits.size() && i < c.fields.size(); ++i) c.fields[i] = edits[i];
    return c;
}

std::array<std::string, 4> FieldTexts(const Controls& c) {
    std::array<std::string, 4> texts;
    for (size_t i = 0; i < 4; ++i) texts[i] = Text(c.fields[i]);
    return texts;
}

void ExpectShows(const Controls& c, const Account& a) {
    EXPECT_EQ(Text(c.fields[0]), a.uid32);
    EXPECT_EQ(Text(c.fields[1]), a.uid64);
    EXPECT_EQ(Text(c.fields[2]), a.guid);
    EXPECT_EQ(Text(c.fields[3]), a.steam_id);
    EXPECT_TRUE(IsWindowVisible(c.link)) << "the link is hidden after a successful read";
    EXPECT_EQ(Text(c.link), std::string(kLinkPrefix) + ProfileOf(a));
}

class UiTest : public ::testing::Test {
  protected:
    // Starts the program and waits for its window, with the value in place beforehand.
    void Start(const std::wstring& exe = g_vessmark_exe) {
        program_ = std::make_unique<Program>(exe);
        ASSERT_TRUE(program_->started()) << "CreateProcessW failed for " << ToUtf8(exe);
    }
    void StartShowing(const Account& account) {
        SetActiveUser(account.number);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(FindWindowAndControls());
        ASSERT_TRUE(program_->Dialogs().empty()) << "a box came up at start";
        ASSERT_TRUE(WaitUntil([&] { return Text(c_.fields[0]) == account.uid32; }))
            << "the window never showed account " << account.number;
    }
    void FindWindowAndControls() {
        HWND main = program_->WaitForVisibleMainWindow();
        ASSERT_NE(main, nullptr) << "no visible window captioned \"Vessmark by Tolbrin\"";
        c_ = FindControls(main);
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_NE(c_.fields[i], nullptr) << "edit field " << i << " not found";
            ASSERT_NE(c_.captions[i], nullptr) << "caption " << kCaptionTexts[i] << " not found";
        }
        ASSERT_NE(c_.button, nullptr) << "no button";
        ASSERT_NE(c_.link, nullptr) << "no static control captioned \"Профиль: ...\"";
    }

    // The box now showing, dismissed with Enter as a person would.
    Dialog TakeDialog() {
        auto dialog = program_->WaitForDialog();
        if (!dialog) {
            ADD_FAILURE() << "no message box came up";
            return {};
        }
        Dismiss(dialog->hwnd);
        return *dialog;
    }
    void Dismiss(HWND box) {
        EXPECT_TRUE(BringToFront(box)) << "the box would not come to the front";
        PressKey(VK_RETURN);
        if (!WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); })) {
            ADD_FAILURE() << "Enter did not close the box; closing it with IDOK";
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            program_->WaitNoDialogs();
        }
    }
    void ExpectNoBoxAfterClickOn(HWND field) {
        // The click has been handled once it has moved the focus; a box it raised would
        // then be on its way.
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(c_.main) == field; }))
            << "the click never reached the field";
        EXPECT_FALSE(WaitUntil([&] { return !program_->Dialogs().empty(); }, 1500))
            << "a box came up though nothing was copied: "
            << Describe(ReadDialog(program_->Dialogs().front()));
        for (HWND box : program_->Dialogs()) Dismiss(box);
    }
    void PressUpdate() {
        ASSERT_TRUE(program_->Dialogs().empty());
        ClickAt(CentreOnScreen(c_.button));
    }
    void ExpectClosesCleanly() {
        const auto code = program_->Close();
        ASSERT_TRUE(code.has_value()) << "the process did not end after WM_CLOSE";
        EXPECT_EQ(*code, 0u);
    }

    SavedRegistryValue saved_account_{HKEY_CURRENT_USER, kActiveProcessKeyPath, L"ActiveUser"};
    std::unique_ptr<Program> program_;
    Controls c_;
};

TEST_F(UiTest, WindowAndControlsAreLaidOutAsDesigned) {
    ASSERT_NO_FATAL_FAILURE(StartShowing({0, kNotRunning, kNotRunning, kNotRunning, ""}));
    const HWND main = c_.main;

    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, 421);
    EXPECT_EQ(client.bottom, 222);

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE));
    EXPECT_TRUE(ex_style & WS_EX_TOPMOST) << "not on top of other windows";
    EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW) << "not a tool window (narrow caption)";
    // A tool window gets a taskbar button only when unowned and marked as an app window.
    EXPECT_TRUE(ex_style & WS_EX_APPWINDOW) << "no taskbar button";
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr) << "owned windows have no taskbar button";
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "no close button";
    EXPECT_FALSE(style & WS_THICKFRAME) << "resizable";
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);

    RECT window{};
    GetWindowRect(main, &window);
    EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2)
        << "not centred on the desktop";
    EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2)
        << "not centred on the desktop";

    struct Expected {
        const char* what;
        HWND hwnd;
        RECT rect;  // left, top, right, bottom in the client area
        std::string_view text;
        bool visible;
    };
    const Expected expected[] = {
        {"UIDx32 field", c_.fields[0], {8, 24, 410, 45}, kNotRunning, true},
        {"UIDx64 field", c_.fields[1], {8, 67, 410, 88}, kNotRunning, true},
        {"GUID field", c_.fields[2], {8, 106, 410, 127}, kNotRunning, true},
        {"Steam ID field", c_.fields[3], {8, 146, 410, 167}, "", true},
        {"button", c_.button, {8, 192, 410, 217}, "Обновить", true},
        {"UIDx32 caption", c_.captions[0], {8, 8, 8 + 36, 21}, "UIDx32", true},
        {"UIDx64 caption", c_.captions[1], {8, 51, 8 + 36, 64}, "UIDx64", true},
        {"GUID caption", c_.captions[2], {8, 90, 8 + 29, 103}, "GUID:", true},
        {"Steam ID caption", c_.captions[3], {8, 130, 8 + 48, 143}, "Steam ID:", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(Describe(RectInClient(e.hwnd, main)), Describe(e.rect));
        EXPECT_EQ(Text(e.hwnd), e.text);
        EXPECT_EQ(IsWindowVisible(e.hwnd) != FALSE, e.visible);
    }
    // The link, hidden, sizes itself to its caption: designed as 57 px wide with Windows'
    // Tahoma; the caption's bold width in whatever face this prefix gives "Tahoma".
    const RECT link = RectInClient(c_.link, main);
    EXPECT_EQ(link.left, 8);
    EXPECT_EQ(link.top, 173);
    EXPECT_EQ(link.bottom - link.top, 13);
    const int link_width = link.right - link.left;
    const int fitted = TahomaWidth(FromUtf8(kLinkPrefix), true);
    EXPECT_TRUE(link_width == 57 || link_width == fitted)
        << "link " << link_width << " wide; designed 57, its caption is " << fitted;
    EXPECT_EQ(Text(c_.link), kLinkPrefix);
    EXPECT_FALSE(IsWindowVisible(c_.link)) << "the link shows before any account was read";

    for (HWND field : c_.fields)
        EXPECT_TRUE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY) << "a field is editable";

    // Tab, pressed for real, walks the fields and the button in order and wraps; the
    // link is never a stop.
    ASSERT_TRUE(BringToFront(main));
    const std::array<HWND, 5> cycle = {c_.fields[0], c_.fields[1], c_.fields[2], c_.fields[3],
                                       c_.button};
    auto position = [&](HWND hwnd) { return std::find(cycle.begin(), cycle.end(), hwnd); };
    HWND previous = FocusOf(main);
    for (int press = 0; press < 7; ++press) {
        PressKey(VK_TAB);
        HWND now = previous;
        const bool moved = WaitUntil([&] { return (now = FocusOf(main)) != previous; }, 3000);
        ASSERT_TRUE(moved) << "Tab press " << press << " did not move the focus";
        ASSERT_NE(now, c_.link) << "the link took the focus";
        ASSERT_NE(position(now), cycle.end())
            << "Tab moved the focus to something other than a field or the button: \"" << Text(now)
            << "\"";
        if (position(previous) != cycle.end()) {
            const auto expected_next = (position(previous) - cycle.begin() + 1) % cycle.size();
            EXPECT_EQ(now, cycle[expected_next])
                << "after \"" << Text(previous) << "\" Tab went to \"" << Text(now) << "\"";
        }
        previous = now;
    }
    ExpectClosesCleanly();
}

TEST_F(UiTest, RefreshShowsTheAccountNowSignedIn) {
    ASSERT_NO_FATAL_FAILURE(StartShowing(kOne));
    ExpectShows(c_, kOne);

    for (const Account& next : {kLargest, kTopBit}) {
        SCOPED_TRACE(next.uid32);
        SetActiveUser(next.number);
        PressUpdate();
        ASSERT_TRUE(WaitUntil([&] { return Text(c_.fields[0]) == next.uid32; }))
            << "\"Обновить\" did not show the new account";
        ExpectShows(c_, next);
    }

    // Steam quit: the first three say so; the Steam ID and the link keep the last account.
    SetActiveUser(0);
    PressUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Text(c_.fields[0]) == kNotRunning; }));
    EXPECT_EQ(Text(c_.fields[1]), kNotRunning);
    EXPECT_EQ(Text(c_.fields[2]), kNotRunning);
    EXPECT_EQ(Text(c_.fields[3]), kTopBit.steam_id);
    EXPECT_TRUE(IsWindowVisible(c_.link));
    EXPECT_EQ(Text(c_.link), std::string(kLinkPrefix) + ProfileOf(kTopBit));

    SetActiveUser(kOne.number);
    PressUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Text(c_.fields[0]) == kOne.uid32; }));

    // A failed read: the box with the lookup's message as is (it ends in an apostrophe,
    // so no full stop), and the window just as it was.
    struct Failure {
        void (*break_registry)();
        std::string_view message;
    };
    const Failure failures[] = {{DeleteActiveUserKey, kFailedToGet},
                                {SetActiveUserWrongType, kInvalidType}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.message);
        const auto before = FieldTexts(c_);
        const std::string link_before = Text(c_.link);
        failure.break_registry();
        PressUpdate();
        const Dialog box = TakeDialog();
        ExpectBox(box, kTitle, failure.message, true);
        ASSERT_TRUE(program_->WaitNoDialogs());
        EXPECT_EQ(FieldTexts(c_), before);
        EXPECT_EQ(Text(c_.link), link_before);
        EXPECT_TRUE(IsWindowVisible(c_.link));
        ASSERT_TRUE(program_->Running()) << "a failed read ended the program";
    }
    ExpectShows(c_, kOne);
    ExpectClosesCleanly();
}

TEST_F(UiTest, CopiesTheDraggedSelectionAndConfirmsOnlyThen) {
    ASSERT_NO_FATAL_FAILURE(StartShowing(kOne));
    const std::wstring sentinel = L"left here by the test";
    ASSERT_TRUE(SetClipboardText(sentinel));

    // A plain click puts the caret in the field and copies nothing: no box, and the
    // clipboard keeps what it had.
    RECT field{};
    GetWindowRect(c_.fields[0], &field);
    ClickAt({field.right - 30, (field.top + field.bottom) / 2});
    ExpectNoBoxAfterClickOn(c_.fields[0]);
    EXPECT_EQ(ClipboardText(), sentinel) << "a click with no selection changed the clipboard";

    // A drag from about the third digit to about the tenth of "UIDx64".
    GetWindowRect(c_.fields[1], &field);
    const int y = (field.top + field.bottom) / 2;
    const int char_width = TahomaWidth(L"0", false);
    DragAcross({field.left + 3 + 2 * char_width, y}, {field.left + 3 + 10 * char_width, y});
    const auto box = program_->WaitForDialog();
    ASSERT_TRUE(box.has_value()) << "no confirmation after copying a selection";
    ExpectBox(*box, kTitle, kCopied, false);

    DWORD_PTR selection = 0;
    SendMessageTimeoutW(c_.fields[1], EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selection);
    const size_t start = LOWORD(selection), end = HIWORD(selection);
    const std::string digits = Text(c_.fields[1]);
    ASSERT_LT(start, end) << "the drag selected nothing";
    ASSERT_LE(end, digits.size());
    EXPECT_LT(end - start, digits.size()) << "the drag should select part of the field";
    EXPECT_EQ(ClipboardText(), FromUtf8(digits.substr(start, end - start)));

    Dismiss(box->hwnd);
    ASSERT_TRUE(program_->WaitNoDialogs());
    ExpectClosesCleanly();
}

TEST_F(UiTest, ProfileLinkAppearsHighlightsAndOpensTheProfile) {
    RecorderAsBrowser browser(g_recorder_exe);
    ASSERT_TRUE(browser.registered()) << "could not register the recorder as the http handler";

    // No account yet: after the error box, no link.
    DeleteActiveUserKey();
    ASSERT_NO_FATAL_FAILURE(Start());
    const Dialog box = TakeDialog();
    ExpectBox(box, kTitle, kFailedToGet, true);
    ASSERT_NO_FATAL_FAILURE(FindWindowAndControls());
    EXPECT_FALSE(IsWindowVisible(c_.link)) << "the link shows before any account was read";

    SetActiveUser(kOdd.number);
    PressUpdate();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(c_.link) != FALSE; }))
        << "the link did not appear after a successful refresh";
    ExpectShows(c_, kOdd);
    const std::wstring caption = TextOf(c_.link);
    const RECT at_rest = RectInClient(c_.link, c_.main);
    EXPECT_EQ(at_rest.left, 8);
    EXPECT_EQ(at_rest.top, 173);
    EXPECT_EQ(at_rest.bottom - at_rest.top, 13);
    // It grew to its caption, drawn bold: at least the bold width, nearer it than the
    // regular one.
    const int width = at_rest.right - at_rest.left;
    const int bold = TahomaWidth(caption, true), regular = TahomaWidth(caption, false);
    EXPECT_GE(width, bold) << "the caption is cut off";
    EXPECT_LT(std::abs(width - bold), std::abs(width - regular)) << "the link is not bold";

    // Move the pointer away first, so nothing is hovering when we look at rest.
    // Above the first field and right of its caption: over the window, off every control.
    // Both places are worked out where the window is now, each time they are needed.
    const auto away = [&] {
        POINT point{300, 10};
        ClientToScreen(c_.main, &point);
        return point;
    };
    const auto on_link = [&] { return CentreOnScreen(c_.link); };
    const auto where = [&] {
        RECT link{};
        GetWindowRect(c_.link, &link);
        return "; " + DescribePointer() + "; the link at " + Describe(link);
    };
    MoveMouse(away());
    // The link has only just been shown: it is looked at once it has been drawn.
    LinkInk rest;
    ASSERT_TRUE(WaitUntil([&] { return (rest = InkOf(c_.link)).total() > 0; }))
        << "no blue text seen where the link is";
    EXPECT_FALSE(rest.underlined()) << "underlined with no pointer over it";

    // The link's hover tracking and its tooltip ask the system where the pointer is; each
    // wait keeps the pointer where it was put, so what is awaited is the link answering a
    // pointer that is on it, not a move that only part of the system took.
    PointerRest on(on_link());
    HWND tip = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        on.Keep();
        return (tip = program_->VisibleTooltip()) != nullptr;
    })) << "no tooltip while the pointer rests on the link"
        << where();
    if (tip != nullptr) {
        EXPECT_EQ(Text(tip), ProfileOf(kOdd));
    }
    LinkInk hovered;
    EXPECT_TRUE(WaitUntil([&] {
        on.Keep();
        return (hovered = InkOf(c_.link)).underlined();
    })) << "not underlined under the pointer"
        << where();
    EXPECT_GE(LetterInk(hovered, rest) * 10, LetterInk(rest, hovered) * 9)
        << "the letters lost their bold under the pointer";
    EXPECT_EQ(RectInClient(c_.link, c_.main).right, at_rest.right) << "hovering changed the face";

    PointerRest off(away());
    LinkInk left;
    EXPECT_TRUE(WaitUntil([&] {
        off.Keep();
        return !(left = InkOf(c_.link)).underlined();
    })) << "still underlined after the pointer left"
        << where();
    EXPECT_EQ(left.total(), rest.total()) << "the link looks different after the pointer left";
    EXPECT_EQ(TextOf(c_.link), caption);
    EXPECT_EQ(RectInClient(c_.link, c_.main).right, at_rest.right) << "leaving changed the face";

    ClickAt(CentreOnScreen(c_.link));
    EXPECT_EQ(browser.NextOpened(), ProfileOf(kOdd));
    EXPECT_NE(FocusOf(c_.main), c_.link) << "the link took the focus";
    EXPECT_TRUE(program_->Dialogs().empty());

    // Steam quit since: the link stays and still opens the last account's profile.
    SetActiveUser(0);
    PressUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Text(c_.fields[0]) == kNotRunning; }));
    EXPECT_TRUE(IsWindowVisible(c_.link));
    ClickAt(CentreOnScreen(c_.link));
    EXPECT_EQ(browser.NextOpened(), ProfileOf(kOdd));
    MoveMouse(away());
    ExpectClosesCleanly();
}

// Copies Vessmark.exe under another name into a directory of its own and removes both.
class RenamedCopy {
  public:
    explicit RenamedCopy(const std::wstring& name) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        directory_ = std::wstring(temp) + L"vessmark-ui-copy";
        CreateDirectoryW(directory_.c_str(), nullptr);
        path_ = directory_ + L"\\" + name;
        copied_ = CopyFileW(g_vessmark_exe.c_str(), path_.c_str(), FALSE) != FALSE;
    }
    ~RenamedCopy() {
        // The process may take a moment to let go of its image after it ends.
        WaitUntil(
            [this] { return DeleteFileW(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; },
            3000);
        RemoveDirectoryW(directory_.c_str());
    }
    bool copied() const { return copied_; }
    const std::wstring& path() const { return path_; }

  private:
    std::wstring directory_, path_;
    bool copied_ = false;
};

TEST_F(UiTest, StartsWithoutSteamShowingTheErrorFirstTitledByTheFileName) {
    struct Case {
        const wchar_t* file_name;
        std::string_view title;
    };
    const Case cases[] = {
        {L"VESSMARKTEST.EXE", "Vessmarktest"},
        {L"VESSMARK.UI.EXE", "Vessmark"},  // cut at the first dot
        // Every letter after the first in lower case, by the system's own mapping.
        {L"\u0141\u00D3D\u0179-\u010CE\u0160K\u00DD.EXE", "Łódź-češký"},  // ŁÓDŹ-ČEŠKÝ
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(ToUtf8(test_case.file_name));
        RenamedCopy copy(test_case.file_name);
        ASSERT_TRUE(copy.copied());
        // Ends the run before the copy is deleted, also when an assertion cuts this short.
        struct EndRun {
            std::unique_ptr<Program>& program;
            ~EndRun() { program.reset(); }
        } end_run{program_};
        DeleteActiveUserKey();
        ASSERT_NO_FATAL_FAILURE(Start(copy.path()));

        // The error box comes up while the window is still hidden.
        bool window_first = false;
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            const auto boxes = program_->Dialogs();
            if (!boxes.empty()) {
                box = boxes.front();
                return true;
            }
            const HWND main = program_->MainWindow();
            window_first = window_first || (main != nullptr && IsWindowVisible(main));
            return false;
        })) << "no error box at start with no account in the registry";
        const HWND main = program_->MainWindow();
        EXPECT_FALSE(window_first || (main != nullptr && IsWindowVisible(main)))
            << "the window was shown before the error box";

        const Dialog error = TakeDialog();
        EXPECT_EQ(error.hwnd, box);
        ExpectBox(error, test_case.title, kFailedToGet, true);

        // Then the window, empty, with no link, and still running.
        ASSERT_NO_FATAL_FAILURE(FindWindowAndControls());
        EXPECT_EQ(FieldTexts(c_), (std::array<std::string, 4>{}));
        EXPECT_FALSE(IsWindowVisible(c_.link));
        ASSERT_TRUE(program_->Running());

        // Clicking an empty field copies nothing, so it confirms nothing.
        ClickAt(CentreOnScreen(c_.fields[3]));
        ExpectNoBoxAfterClickOn(c_.fields[3]);
        ExpectClosesCleanly();
    }
}

}  // namespace
}  // namespace vessmark::uitest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_test <Vessmark.exe> <url_recorder.exe> [gtest flags]\n");
        return 2;
    }
    vessmark::uitest::g_vessmark_exe = vessmark::uitest::ToWindowsPath(argv[1]);
    vessmark::uitest::g_recorder_exe = vessmark::uitest::ToWindowsPath(argv[2]);
    return RUN_ALL_TESTS();
}
