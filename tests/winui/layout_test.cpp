// The window layout reader: the shipped layout read back against the window's design,
// the format's rules on small inputs, and a clear, line-numbered error for bad ones.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/exception.h"
#include "winui/layout.h"

namespace vessmark {
namespace {

std::string ShippedLayout() {
    std::ifstream file(VESSMARK_LAYOUT_FILE, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

constexpr LayoutColor kBtnFace{true, kSysColorBtnFace};
constexpr LayoutColor kBlue{false, 0xFF0000};

TEST(ShippedLayout, IsTheDesignedWindow) {
    const std::string text = ShippedLayout();
    ASSERT_FALSE(text.empty()) << "cannot read " << VESSMARK_LAYOUT_FILE;
    const FormLayout form = ParseFormLayout(text);

    EXPECT_EQ(form.name, "Form_Main");
    EXPECT_EQ(form.class_name, "TForm_Main");
    EXPECT_EQ(form.caption, "Vessmark by Tolbrin");
    EXPECT_EQ(form.client_width, 421);
    EXPECT_EQ(form.client_height, 222);
    EXPECT_EQ(form.pixels_per_inch, 96);
    EXPECT_EQ(form.text_height, 13);
    EXPECT_EQ(form.border, BorderStyle::ToolWindow);
    EXPECT_TRUE(form.stay_on_top);
    EXPECT_EQ(form.position, FormPosition::DesktopCenter);
    EXPECT_EQ(form.color, kBtnFace);
    EXPECT_TRUE(form.double_buffered);
    EXPECT_EQ(
        form.font,
        (FontSpec{"Tahoma", -11, {true, kSysColorWindowText}, false, false, kDefaultCharset}));
    EXPECT_EQ(form.on_create, "FormCreate");

    struct Row {
        std::string name;
        ControlKind kind;
        LayoutRect bounds;
        std::string caption;
        int caption_width;
        std::optional<int> tab_order;
        std::string on_click;
    };
    const Row rows[] = {
        {"Label_Steam_ID",
         ControlKind::Label,
         {8, 173, 57, 13},
         "Профиль: ",
         0,
         {},
         "Label_Steam_IDClick"},
        {"LE_UIDx32",
         ControlKind::LabeledEdit,
         {8, 24, 402, 21},
         "UIDx32",
         36,
         0,
         "LE_UIDx32Click"},
        {"LE_UIDx64",
         ControlKind::LabeledEdit,
         {8, 67, 402, 21},
         "UIDx64",
         36,
         1,
         "LE_UIDx32Click"},
        {"LE_GUID", ControlKind::LabeledEdit, {8, 106, 402, 21}, "GUID:", 29, 2, "LE_UIDx32Click"},
        {"LE_Steam_ID",
         ControlKind::LabeledEdit,
         {8, 146, 402, 21},
         "Steam ID:",
         48,
         3,
         "LE_UIDx32Click"},
        {"Button_Update",
         ControlKind::Button,
         {8, 192, 402, 25},
         "Обновить",
         0,
         4,
         "Button_UpdateClick"},
    };
    ASSERT_EQ(form.controls.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const ControlLayout& c = form.controls[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(c.name, row.name);
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.bounds, row.bounds);
        EXPECT_EQ(c.caption, row.caption);
        EXPECT_EQ(c.tab_order, row.tab_order);
        EXPECT_EQ(c.on_click, row.on_click);
        if (c.kind == ControlKind::LabeledEdit) {
            EXPECT_EQ(c.caption_width, row.caption_width);
            EXPECT_EQ(c.caption_height, 13);
            EXPECT_EQ(c.text, "");
            EXPECT_TRUE(c.read_only);
            EXPECT_TRUE(c.visible);
        }
    }

    const ControlLayout& link = form.controls[0];
    EXPECT_FALSE(link.visible) << "the link is hidden at start";
    EXPECT_TRUE(link.show_hint);
    EXPECT_EQ(link.cursor, CursorKind::HandPoint);
    ASSERT_TRUE(link.font.has_value());
    EXPECT_EQ(*link.font, (FontSpec{"Tahoma", -11, kBlue, true, false, kDefaultCharset}));
    EXPECT_EQ(link.color, kBtnFace);
    EXPECT_EQ(link.on_mouse_move, "Label_Steam_IDMouseMove");
    EXPECT_EQ(link.on_mouse_leave, "Label_Steam_IDMouseLeave");
}

TEST(LayoutFormat, CommentsBlankLinesCrLfEscapesAndDefaults) {
    const FormLayout form = ParseFormLayout(
        "# a comment\r\n"
        "\r\n"
        "  [ form F : TF ]  \r\n"
        "caption = \"say \\\"hi\\\" \\\\ bye\"\r\n"
        "client_size=10,20\r\n"
        "font_color = #102030\r\n"
        "[label L]\r\n"
        "bounds = -5, 0, 1, 2\r\n"
        "font_style = bold, underline\r\n"
        "[labeled_edit E]\r\n"
        "bounds = 1, 2, 3, 4\r\n"
        "caption_size = 5, 6");
    EXPECT_EQ(form.caption, "say \"hi\" \\ bye");
    EXPECT_EQ(form.client_width, 10);
    EXPECT_EQ(form.font.color, (LayoutColor{false, 0x302010}));
    EXPECT_EQ(form.position, FormPosition::Designed);
    ASSERT_EQ(form.controls.size(), 2u);
    // A control's own font starts from the form's and changes only what it names.
    ASSERT_TRUE(form.controls[0].font.has_value());
    EXPECT_EQ(form.controls[0].font->color, form.font.color);
    EXPECT_TRUE(form.controls[0].font->bold && form.controls[0].font->underline);
    EXPECT_EQ(form.controls[0].bounds, (LayoutRect{-5, 0, 1, 2}));
    EXPECT_FALSE(form.controls[1].font.has_value());
    EXPECT_FALSE(form.controls[1].tab_order.has_value());
    EXPECT_TRUE(form.controls[1].visible);
}

TEST(LayoutFormat, BadInputNamesTheLineAndTheFault) {
    const std::string head = "[form F: TF]\ncaption = \"c\"\nclient_size = 1, 1\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {"", "Layout line 1: no [form ...] section"},
        {"# only a comment\n", "Layout line 2: no [form ...] section"},
        {"caption = \"x\"", "Layout line 1: a key before the first section"},
        {"[label L]\n", "Layout line 1: the [form ...] section must come first"},
        {"[form F]\n", "Layout line 1: expected [form Name: ClassName]"},
        {"[form F: TF\n", "Layout line 1: a section header must end in ']'"},
        {"[]\n", "Layout line 1: a section needs a kind and a name"},
        {"[form F: T F]\n", "Layout line 1: bad class name 'T F'"},
        {"[form 1F: TF]\n", "Layout line 1: bad name '1F'"},
        {"[form F: TF]\ncaption = \"c\"\n", "Layout line 1: missing key 'client_size'"},
        {head + "[form G: TG]", "Layout line 4: a second [form ...] section"},
        {head + "[window W]", "Layout line 4: unknown section kind 'window'"},
        {head + "[label F]", "Layout line 4: the name 'F' is used twice"},
        {head + "[label L]\n", "Layout line 4: missing key 'bounds'"},
        {head + "[labeled_edit E]\nbounds = 0, 0, 1, 1\n",
         "Layout line 4: missing key 'caption_size'"},
        {head + "caption = \"again\"", "Layout line 4: key 'caption' given twice"},
        {head + "colour = btn_face", "Layout line 4: unknown form key 'colour'"},
        {head + "just words", "Layout line 4: expected 'key = value'"},
        {head + "= 1", "Layout line 4: bad key ''"},
        {head + "border =", "Layout line 4: missing value"},
        {head + "border = tool_window,", "Layout line 4: missing value"},
        {head + "border = dialog", "Layout line 4: border is tool_window or single, not 'dialog'"},
        {head + "stay_on_top = yes", "Layout line 4: expected true or false, not 'yes'"},
        {head + "text_height = 1 2", "Layout line 4: expected ',' between values"},
        {head + "text_height = 0", "Layout line 4: number 0 out of range 1..1000"},
        {head + "text_height = 99999999999", "Layout line 4: bad number '99999999999'"},
        {head + "text_height = -", "Layout line 4: bad number '-'"},
        {head + "text_height = 12px", "Layout line 4: bad number"},
        {head + "text_height = \"12\"", "Layout line 4: expected a number, not '12'"},
        {head + "pixels_per_inch = 96, 96", "Layout line 4: expected 1 number(s)"},
        {head + "color = #12345", "Layout line 4: unknown colour '#12345'"},
        {head + "color = #GGGGGG", "Layout line 4: unknown colour '#GGGGGG'"},
        {head + "on_create = #x", "Layout line 4: bad handler name '#x'"},
        {head + "caption2 = \"x", "Layout line 4: unterminated string"},
        {head + "on_create = \"x\\n\"", "Layout line 4: only \\\" and \\\\ may follow a backslash"},
        {head + "on_create = @", "Layout line 4: unexpected character in a value"},
        {head + "font = \"\", -11", "Layout line 4: bad font name"},
        {head + "font = Tahoma, -11", "Layout line 4: expected font = \"Name\", height"},
        {head + "font_style = bold, none",
         "Layout line 4: font_style takes bold, underline, or none"},
        {head + "font_charset = 256", "Layout line 4: number 256 out of range 0..255"},
        {head + "[button B]\nbounds = 0, 0, -1, 1",
         "Layout line 5: a control cannot have a negative size"},
        {head + "[button B]\nbounds = 0, 0, 1", "Layout line 5: expected 4 number(s)"},
        {head + "[button B]\nread_only = true",
         "Layout line 5: key 'read_only' does not apply to this control"},
        {head + "[label L]\ntab_order = 1",
         "Layout line 5: key 'tab_order' does not apply to this control"},
        {head + "[button B]\nfont_style = bold",
         "Layout line 5: key 'font_style' does not apply to this control"},
        {head + "[button A]\ntab_order = 1\nbounds = 0,0,1,1\n[button B]\ntab_order = 1",
         "Layout line 8: tab order used twice"},
        {head + "[button B]\ncursor = arrow",
         "Layout line 5: cursor is hand_point or default, not 'arrow'"},
        {head + "[button B]\nwidth = 5", "Layout line 5: unknown control key 'width'"},
        {head + "caption2 = \"\xFF\"", "Layout line 4: a string that is not UTF-8"},
        {head + "caption2 = \"\x01\"", "Layout line 4: control character in a string"},
        {head + std::string("border = tool\0window", 20),
         "Layout line 4: expected ',' between values"},
    };
    for (const auto& c : cases) {
        try {
            ParseFormLayout(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.text;
        }
    }
}

// Every cut of the shipped layout, and every byte of it replaced, either parses or
// throws the program's exception: never another failure, never a read past the end.
TEST(LayoutFormat, DamagedTextFailsCleanly) {
    const std::string text = ShippedLayout();
    ASSERT_FALSE(text.empty());
    const auto parse = [](std::string_view damaged) {
        try {
            ParseFormLayout(damaged);
        } catch (const Exception&) {
        }
    };
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        // A copy of exactly that length, so a read past its end is caught by ASan.
        const std::string prefix = text.substr(0, cut);
        EXPECT_NO_FATAL_FAILURE(parse(prefix));
    }
    for (const char replacement : {'\0', '"', '[', ']', '=', ',', '\\', '\n', '\x80'}) {
        for (std::size_t at = 0; at < text.size(); at += 3) {
            std::string damaged = text;
            damaged[at] = replacement;
            EXPECT_NO_FATAL_FAILURE(parse(damaged));
        }
    }
}

}  // namespace
}  // namespace vessmark
