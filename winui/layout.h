#pragma once
// A form's layout as data: the form library's own input, a small text format read when
// the window is made (the program's is window/TForm_Main.layout).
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

enum class ControlKind { Label, LabeledEdit, Button };
enum class BorderStyle { ToolWindow, Single };
enum class FormPosition { Designed, DesktopCenter };
enum class CursorKind { Default, HandPoint };

// A colour: either one of the system's colours (its COLOR_* index) or a fixed RGB value
// stored as 0x00BBGGRR, the order Windows uses.
struct LayoutColor {
    bool system = false;
    std::uint32_t value = 0;
    friend bool operator==(const LayoutColor&, const LayoutColor&) = default;
};

inline constexpr std::uint32_t kSysColorWindow = 5;
inline constexpr std::uint32_t kSysColorWindowText = 8;
inline constexpr std::uint32_t kSysColorBtnFace = 15;
inline constexpr int kDefaultCharset = 1;

struct FontSpec {
    std::string name = "Tahoma";
    int height = -11;
    LayoutColor color{true, kSysColorWindowText};
    bool bold = false;
    bool underline = false;
    int charset = kDefaultCharset;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct LayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct ControlLayout {
    ControlKind kind = ControlKind::Label;
    std::string name;
    LayoutRect bounds;
    std::string caption;  // label and button text; a labelled edit's caption above it
    int caption_width = 0, caption_height = 0;  // labelled edit only
    std::string text;                           // labelled edit only: the field
    std::optional<int> tab_order;               // a tab stop when set
    bool visible = true;
    bool read_only = false;
    bool show_hint = false;
    CursorKind cursor = CursorKind::Default;
    std::optional<FontSpec> font;      // the form's font when not set
    std::optional<LayoutColor> color;  // the form's colour when not set
    std::string on_click, on_mouse_move, on_mouse_leave;
};

struct FormLayout {
    std::string name;        // the instance, e.g. Form_Main
    std::string class_name;  // its class, e.g. TForm_Main
    std::string caption;
    int client_width = 0, client_height = 0;
    // Read and checked, then ignored: every size in the layout is in pixels at 96 dpi,
    // and the font gives its own height. Kept so that a layout text stating them still
    // reads, and a wrong value in one is still reported.
    int pixels_per_inch = 96;
    int text_height = 13;
    BorderStyle border = BorderStyle::Single;
    bool stay_on_top = false;
    FormPosition position = FormPosition::Designed;
    LayoutColor color{true, kSysColorBtnFace};
    bool double_buffered = false;
    FontSpec font;
    std::string on_create;
    std::vector<ControlLayout> controls;  // in creation order
};

// Parses a whole layout. Any bad input throws vessmark::Exception naming the line and
// the fault ("Layout line 7: unknown key 'colour'"); it never reads out of bounds.
FormLayout ParseFormLayout(std::string_view text);

}  // namespace vessmark
