#pragma once
// The main window's layout as data: a small text format read when the window is made.
//
//   # comment
//   [form Form_Main: TForm_Main]      one form section, first
//   caption = "Vessmark by Tolbrin"
//   client_size = 421, 222
//   [labeled_edit LE_UIDx32]           then the controls, in creation order
//   bounds = 8, 24, 402, 21
//
// Values are strings in double quotes (\" and \\ escape), integers, words, true/false,
// or a colour: a system colour name or #RRGGBB. Portable: no Windows headers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vessmark {

enum class TControlKind { Label, LabeledEdit, Button };
enum class TBorderStyle { ToolWindow, Single };
enum class TPosition { Designed, DesktopCenter };
enum class TCursor { Default, HandPoint };

// A colour: either one of the system's colours (its COLOR_* index) or a fixed RGB value
// stored as 0x00BBGGRR, the order Windows uses.
struct TLayoutColor {
    bool system = false;
    std::uint32_t value = 0;
    friend bool operator==(const TLayoutColor&, const TLayoutColor&) = default;
};

inline constexpr std::uint32_t kSysColorWindow = 5;
inline constexpr std::uint32_t kSysColorWindowText = 8;
inline constexpr std::uint32_t kSysColorBtnFace = 15;
inline constexpr int kDefaultCharset = 1;

struct TFontSpec {
    std::string name = "Tahoma";
    int height = -11;
    TLayoutColor color{true, kSysColorWindowText};
    bool bold = false;
    bool underline = false;
    int charset = kDefaultCharset;
    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

struct TLayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const TLayoutRect&, const TLayoutRect&) = default;
};

struct ControlLayout {
    TControlKind kind = TControlKind::Label;
    std::string name;
    TLayoutRect bounds;
    std::string caption;  // label and button text; a labelled edit's caption above it
    int caption_width = 0, caption_height = 0;  // labelled edit only
    std::string text;                           // labelled edit only: the field
    std::optional<int> tab_order;               // a tab stop when set
    bool visible = true;
    bool read_only = false;
    bool show_hint = false;
    TCursor cursor = TCursor::Default;
    std::optional<TFontSpec> font;      // the form's font when not set
    std::optional<TLayoutColor> color;  // the form's colour when not set
    std::string on_click, on_mouse_move, on_mouse_leave;
};

struct FormLayout {
    std::string name;        // the instance, e.g. Form_Main
    std::string class_name;  // its class, e.g. TForm_Main
    std::string caption;
    int client_width = 0, client_height = 0;
    int pixels_per_inch = 96;
    int text_height = 13;
    TBorderStyle border = TBorderStyle::Single;
    bool stay_on_top = false;
    TPosition position = TPosition::Designed;
    TLayoutColor color{true, kSysColorBtnFace};
    bool double_buffered = false;
    TFontSpec font;
    std::string on_create;
    std::vector<ControlLayout> controls;  // in creation order
};

// Parses a whole layout. Any bad input throws vessmark::Exception naming the line and
// the fault ("Layout line 7: unknown key 'colour'"); it never reads out of bounds.
FormLayout ParseFormLayout(std::string_view text);

}  // namespace vessmark
