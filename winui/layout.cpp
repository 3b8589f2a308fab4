#include "winui/layout.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/exception.h"
#include "base/utf8.h"

namespace vessmark {
namespace {

constexpr int kMaxExtent = 10000;  // no window or control is larger, or placed further out

struct Value {
    enum class Kind { String, Integer, Word } kind;
    std::string text;  // a string's contents or a word
    long long number = 0;
};

constexpr std::string_view kSpaces = " \t";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

bool IsIdentifierStart(char c) {
    return IsAsciiLetter(c) || c == '_';
}
bool IsIdentifierChar(char c) {
    return IsIdentifierStart(c) || IsAsciiDigit(c);
}

// A word of the layout text and what it means; the tables below hold each key's words.
template <class T>
using NamedValue = std::pair<std::string_view, T>;

template <class T, std::size_t N>
std::optional<T> Lookup(const NamedValue<T> (&table)[N], std::string_view word) {
    for (const auto& [name, value] : table) {
        if (name == word) return value;
    }
    return std::nullopt;
}

constexpr NamedValue<ControlKind> kControlKinds[] = {
    {"label", ControlKind::Label},
    {"labeled_edit", ControlKind::LabeledEdit},
    {"button", ControlKind::Button},
};
constexpr NamedValue<bool> kBooleans[] = {{"true", true}, {"false", false}};
constexpr NamedValue<BorderStyle> kBorders[] = {
    {"tool_window", BorderStyle::ToolWindow},
    {"single", BorderStyle::Single},
};
constexpr NamedValue<FormPosition> kPositions[] = {
    {"desktop_center", FormPosition::DesktopCenter},
    {"designed", FormPosition::Designed},
};
constexpr NamedValue<CursorKind> kCursors[] = {
    {"hand_point", CursorKind::HandPoint},
    {"default", CursorKind::Default},
};
constexpr NamedValue<LayoutColor> kNamedColors[] = {
    {"btn_face", {true, kSysColorBtnFace}},
    {"window", {true, kSysColorWindow}},
    {"window_text", {true, kSysColorWindowText}},
    {"blue", {false, 0xFF0000}},
    {"black", {false, 0x000000}},
};

bool IsIdentifier(std::string_view text) {
    return !text.empty() && IsIdentifierStart(text[0]) &&
           std::all_of(text.begin(), text.end(), IsIdentifierChar);
}

class Parser {
  public:
    FormLayout Parse(std::string_view text);

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw Exception("Layout line " + std::to_string(line_) + ": " + what);
    }

    void ParseLine(std::string_view line);
    void ParseSection(std::string_view header);
    std::vector<Value> ParseValues(std::string_view text);
    void ApplyFormKey(std::string_view key, const std::vector<Value>& values);
    void ApplyControlKey(ControlLayout& control, std::string_view key,
                         const std::vector<Value>& values);
    bool ApplyFontKey(std::optional<FontSpec>& font, std::string_view key,
                      const std::vector<Value>& values);
    void FinishSection();

    std::string String(const std::vector<Value>& values) const;
    std::vector<int> Integers(const std::vector<Value>& values, std::size_t count, int minimum,
                              int maximum) const;
    std::string Word(const std::vector<Value>& values) const;
    // The one word of values, looked up in table; fails with "<expected>, not '<word>'".
    template <class T, std::size_t N>
    T OneOf(const std::vector<Value>& values, const NamedValue<T> (&table)[N],
            std::string_view expected) const;
    [[noreturn]] void FailWord(std::string_view expected, const std::string& word) const;
    std::string Identifier(const std::vector<Value>& values) const;
    bool Boolean(const std::vector<Value>& values) const;
    LayoutColor Color(const std::vector<Value>& values) const;

    FormLayout form_;
    bool have_form_ = false;
    bool in_form_ = false;         // the current section is the form's
    int section_line_ = 0;         // where the current section began
    std::set<std::string> keys_;   // keys already given in the current section
    std::set<std::string> names_;  // every component name so far
    std::set<int> tab_orders_;
    int line_ = 0;
};

FormLayout Parser::Parse(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++line_;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ParseLine(line);
        start = end + 1;
    }
    FinishSection();
    if (!have_form_) Fail("no [form ...] section");
    return std::move(form_);
}

void Parser::ParseLine(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') return;
    if (line[0] == '[') {
        FinishSection();
        ParseSection(line);
        return;
    }
    if (!have_form_) Fail("a key before the first section");
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fail("expected 'key = value'");
    const std::string key(Trim(line.substr(0, equals)));
    if (!IsIdentifier(key)) Fail("bad key '" + key + "'");
    if (!keys_.insert(key).second) Fail("key '" + key + "' given twice");
    const std::vector<Value> values = ParseValues(line.substr(equals + 1));
    if (in_form_) {
        ApplyFormKey(key, values);
    } else {
        ApplyControlKey(form_.controls.back(), key, values);
    }
}

void Parser::ParseSection(std::string_view header) {
    if (header.back() != ']') Fail("a section header must end in ']'");
    header = Trim(header.substr(1, header.size() - 2));
    const std::size_t space = header.find_first_of(kSpaces);
    if (space == std::string_view::npos) Fail("a section needs a kind and a name");
    const std::string_view kind = header.substr(0, space);
    std::string_view rest = Trim(header.substr(space));
    section_line_ = line_;
    keys_.clear();

    std::string name;
    if (kind == "form") {
        if (have_form_) Fail("a second [form ...] section");
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) Fail("expected [form Name: ClassName]");
        name = Trim(rest.substr(0, colon));
        form_.class_name = Trim(rest.substr(colon + 1));
        if (!IsIdentifier(form_.class_name)) Fail("bad class name '" + form_.class_name + "'");
        have_form_ = in_form_ = true;
    } else {
        if (!have_form_) Fail("the [form ...] section must come first");
        const std::optional<ControlKind> control_kind = Lookup(kControlKinds, kind);
        if (!control_kind) Fail("unknown section kind '" + std::string(kind) + "'");
        name = rest;
        form_.controls.emplace_back();
        form_.controls.back().kind = *control_kind;
        in_form_ = false;
    }
    if (!IsIdentifier(name)) Fail("bad name '" + name + "'");
    if (!names_.insert(name).second) Fail("the name '" + name + "' is used twice");
    if (in_form_) {
        form_.name = name;
    } else {
        form_.controls.back().name = name;
    }
}

// Checks what a section must hold once all its keys are read.
void Parser::FinishSection() {
    if (!have_form_) return;
    const int saved = line_;
    line_ = section_line_;
    const auto require = [this](std::string_view key) {
        if (!keys_.contains(std::string(key))) Fail("missing key '" + std::string(key) + "'");
    };
    if (in_form_) {
        require("caption");
        require("client_size");
    } else {
        require("bounds");
        if (form_.controls.back().kind == ControlKind::LabeledEdit) require("caption_size");
    }
    line_ = saved;
}

std::vector<Value> Parser::ParseValues(std::string_view text) {
    std::vector<Value> values;
    std::size_t i = 0;
    const auto skip_spaces = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    while (true) {
        skip_spaces();
        if (i >= text.size()) Fail("missing value");
        const char c = text[i];
        if (c == '"') {
            std::string contents;
            ++i;
            while (true) {
                if (i >= text.size()) Fail("unterminated string");
                const char s = text[i++];
                if (s == '"') break;
                if (static_cast<unsigned char>(s) < 0x20 || s == 0x7F) {
                    Fail("control character in a string");
                }
                if (s == '\\') {
                    if (i >= text.size() || (text[i] != '"' && text[i] != '\\')) {
                        Fail("only \\\" and \\\\ may follow a backslash");
                    }
                    contents.push_back(text[i++]);
                } else {
                    contents.push_back(s);
                }
            }
            if (!IsValidUtf8(contents)) Fail("a string that is not UTF-8");
            values.push_back({Value::Kind::String, std::move(contents)});
        } else if (c == '-' || IsAsciiDigit(c)) {
            const std::size_t start = i++;
            while (i < text.size() && IsAsciiDigit(text[i])) ++i;
            const std::string digits(text.substr(start, i - start));
            // At most nine digits, so that every number fits an int whatever its key.
            const std::optional<long long> number = ParseDecimal<long long>(digits);
            if (!number || digits.size() > 9) Fail("bad number '" + digits + "'");
            if (i < text.size() && IsIdentifierChar(text[i])) Fail("bad number");
            values.push_back({Value::Kind::Integer, digits, *number});
        } else if (IsIdentifierChar(c) || c == '#') {
            const std::size_t start = i++;
            while (i < text.size() && IsIdentifierChar(text[i])) ++i;
            values.push_back({Value::Kind::Word, std::string(text.substr(start, i - start))});
        } else {
            Fail("unexpected character in a value");
        }
        skip_spaces();
        if (i >= text.size()) return values;
        if (text[i] != ',') Fail("expected ',' between values");
        ++i;
    }
}

std::string Parser::String(const std::vector<Value>& values) const {
    if (values.size() != 1 || values[0].kind != Value::Kind::String) {
        Fail("expected one string in double quotes");
    }
    return values[0].text;
}

std::vector<int> Parser::Integers(const std::vector<Value>& values, std::size_t count, int minimum,
                                  int maximum) const {
    if (values.size() != count) Fail("expected " + std::to_string(count) + " number(s)");
    std::vector<int> numbers;
    for (const Value& v : values) {
        if (v.kind != Value::Kind::Integer) Fail("expected a number, not '" + v.text + "'");
        if (v.number < minimum || v.number > maximum) {
            Fail("number " + v.text + " out of range " + std::to_string(minimum) + ".." +
                 std::to_string(maximum));
        }
        numbers.push_back(static_cast<int>(v.number));
    }
    return numbers;
}

std::string Parser::Word(const std::vector<Value>& values) const {
    if (values.size() != 1 || values[0].kind != Value::Kind::Word) Fail("expected one word");
    return values[0].text;
}

std::string Parser::Identifier(const std::vector<Value>& values) const {
    std::string word = Word(values);
    if (!IsIdentifier(word)) Fail("bad handler name '" + word + "'");
    return word;
}

template <class T, std::size_t N>
T Parser::OneOf(const std::vector<Value>& values, const NamedValue<T> (&table)[N],
                std::string_view expected) const {
    const std::string word = Word(values);
    const std::optional<T> found = Lookup(table, word);
    if (!found) FailWord(expected, word);
    return *found;
}

void Parser::FailWord(std::string_view expected, const std::string& word) const {
    Fail(std::string(expected) + ", not '" + word + "'");
}

bool Parser::Boolean(const std::vector<Value>& values) const {
    return OneOf(values, kBooleans, "expected true or false");
}

LayoutColor Parser::Color(const std::vector<Value>& values) const {
    const std::string word = Word(values);
    if (const std::optional<LayoutColor> named = Lookup(kNamedColors, word)) return *named;
    const auto hex = [](char c) { return IsAsciiDigit(c) ? c - '0' : LowerAscii(c) - 'a' + 10; };
    if (word.size() == 7 && word[0] == '#' &&
        std::all_of(word.begin() + 1, word.end(), IsAsciiHexDigit)) {
        const auto byte = [&](int at) {
            return static_cast<std::uint32_t>(hex(word[at]) * 16 + hex(word[at + 1]));
        };
        return {false, byte(1) | (byte(3) << 8) | (byte(5) << 16)};
    }
    Fail("unknown colour '" + word + "'");
}

bool Parser::ApplyFontKey(std::optional<FontSpec>& font, std::string_view key,
                          const std::vector<Value>& values) {
    if (!key.starts_with("font")) return false;
    // A control's own font starts as a copy of the form's.
    if (!font) font = form_.font;
    if (key == "font") {
        if (values.size() != 2 || values[0].kind != Value::Kind::String) {
            Fail("expected font = \"Name\", height");
        }
        font->name = values[0].text;
        if (font->name.empty() || font->name.size() > 31) Fail("bad font name");
        font->height = Integers({values[1]}, 1, -1000, 1000)[0];
    } else if (key == "font_color") {
        font->color = Color(values);
    } else if (key == "font_style") {
        font->bold = font->underline = false;
        for (const Value& v : values) {
            if (v.kind == Value::Kind::Word && v.text == "bold") {
                font->bold = true;
            } else if (v.kind == Value::Kind::Word && v.text == "underline") {
                font->underline = true;
            } else if (!(v.kind == Value::Kind::Word && v.text == "none" && values.size() == 1)) {
                Fail("font_style takes bold, underline, or none");
            }
        }
    } else if (key == "font_charset") {
        if (values.size() == 1 && values[0].kind == Value::Kind::Word &&
            values[0].text == "default") {
            font->charset = kDefaultCharset;
        } else {
            font->charset = Integers(values, 1, 0, 255)[0];
        }
    } else {
        return false;
    }
    return true;
}

void Parser::ApplyFormKey(std::string_view key, const std::vector<Value>& values) {
    std::optional<FontSpec> font = form_.font;
    if (ApplyFontKey(font, key, values)) {
        form_.font = *font;
    } else if (key == "caption") {
        form_.caption = String(values);
    } else if (key == "client_size") {
        const auto size = Integers(values, 2, 1, kMaxExtent);
        form_.client_width = size[0], form_.client_height = size[1];
    } else if (key == "pixels_per_inch") {
        form_.pixels_per_inch = Integers(values, 1, 1, 1000)[0];
    } else if (key == "text_height") {
        form_.text_height = Integers(values, 1, 1, 1000)[0];
    } else if (key == "border") {
        form_.border = OneOf(values, kBorders, "border is tool_window or single");
    } else if (key == "stay_on_top") {
        form_.stay_on_top = Boolean(values);
    } else if (key == "position") {
        form_.position = OneOf(values, kPositions, "position is desktop_center or designed");
    } else if (key == "color") {
        form_.color = Color(values);
    } else if (key == "double_buffered") {
        form_.double_buffered = Boolean(values);
    } else if (key == "on_create") {
        form_.on_create = Identifier(values);
    } else {
        Fail("unknown form key '" + std::string(key) + "'");
    }
}

void Parser::ApplyControlKey(ControlLayout& control, std::string_view key,
                             const std::vector<Value>& values) {
    const bool label = control.kind == ControlKind::Label;
    const bool edit = control.kind == ControlKind::LabeledEdit;
    const auto only = [&](bool allowed) {
        if (!allowed) Fail("key '" + std::string(key) + "' does not apply to this control");
    };
    if (ApplyFontKey(control.font, key, values)) {
        only(label);
    } else if (key == "bounds") {
        const auto b = Integers(values, 4, -kMaxExtent, kMaxExtent);
        if (b[2] < 0 || b[3] < 0) Fail("a control cannot have a negative size");
        control.bounds = {b[0], b[1], b[2], b[3]};
    } else if (key == "caption") {
        control.caption = String(values);
    } else if (key == "caption_size") {
        only(edit);
        const auto size = Integers(values, 2, 0, kMaxExtent);
        control.caption_width = size[0], control.caption_height = size[1];
    } else if (key == "text") {
        only(edit);
        control.text = String(values);
    } else if (key == "tab_order") {
        only(!label);
        control.tab_order = Integers(values, 1, 0, 1000)[0];
        if (!tab_orders_.insert(*control.tab_order).second) Fail("tab order used twice");
    } else if (key == "visible") {
        control.visible = Boolean(values);
    } else if (key == "read_only") {
        only(edit);
        control.read_only = Boolean(values);
    } else if (key == "show_hint") {
        only(label);
        control.show_hint = Boolean(values);
    } else if (key == "cursor") {
        control.cursor = OneOf(values, kCursors, "cursor is hand_point or default");
    } else if (key == "color") {
        only(label);
        control.color = Color(values);
    } else if (key == "on_click") {
        control.on_click = Identifier(values);
    } else if (key == "on_mouse_move") {
        only(label);
        control.on_mouse_move = Identifier(values);
    } else if (key == "on_mouse_leave") {
        only(label);
        control.on_mouse_leave = Identifier(values);
    } else {
        Fail("unknown control key '" + std::string(key) + "'");
    }
}

}  // namespace

FormLayout ParseFormLayout(std::string_view text) {
    return Parser().Parse(text);
}

}  // namespace vessmark
