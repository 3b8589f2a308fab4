#include "steamfiles/keyvalues.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"

namespace vessmark {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An unquoted token runs until one of these; "//" inside it is part of it, as Steam
// writes no comments after values.
bool EndsUnquoted(char c) {
    return IsAsciiSpace(c) || c == '"' || c == '{' || c == '}' || c == '[';
}

bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(LowerAscii(x)) <
               static_cast<unsigned char>(LowerAscii(y));
    });
}

}  // namespace

void ThrowSteamFileError(std::string_view file, std::uint32_t line, std::string_view what) {
    std::string message(file);
    if (line != 0) message.append(":").append(std::to_string(line));
    message.append(": ").append(what);
    throw ESteamFileError(message);
}

class KeyValuesParser {
  public:
    KeyValuesParser(std::string_view text, std::string_view file,
                    std::size_t max_size = kMaxKeyValuesFileSize)
        : text_(text), file_(file), max_size_(max_size) {}
    KeyValues Parse();

  private:
    enum class Token { End, Open, Close, String, Condition };

    [[noreturn]] void Fail(std::uint32_t line, std::string_view what) const {
        ThrowSteamFileError(file_, line, what);
    }

    // Skips white space and comments and reads one token; a string's text is appended
    // to the table's text and its place left in span_.
    Token Next();
    void ReadQuoted();
    void ReadUnquoted();

    std::string_view text_;
    std::string_view file_;
    std::size_t max_size_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    std::uint32_t token_line_ = 1;  // where the last token began
    KeyValues::Span span_;
    KeyValues out_;
};

KeyValues KeyValuesParser::Parse() {
    if (text_.size() > max_size_) Fail(0, "larger than 16 MiB");
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
    // Unescaped text is never longer than the file, so this is the only allocation of it.
    out_.text_.reserve(text_.size());
    out_.entries_.emplace_back();
    std::vector<KeyValues::Index> open;  // the blocks not yet closed, innermost last
    bool after_value = false;
    for (Token token = Next(); token != Token::End; token = Next()) {
        if (token == Token::Condition && after_value) {
            after_value = false;
            continue;
        }
        after_value = false;
        if (token == Token::Close) {
            if (open.empty()) Fail(token_line_, "'}' with no block open");
            out_.entries_[open.back()].end = static_cast<KeyValues::Index>(out_.entries_.size());
            open.pop_back();
            continue;
        }
        if (token == Token::Open) Fail(token_line_, "'{' where a key should be");
        if (token == Token::Condition) Fail(token_line_, "a condition where a key should be");

        KeyValues::Entry entry;
        entry.key = span_;
        entry.line = token_line_;
        const auto index = static_cast<KeyValues::Index>(out_.entries_.size());
        token = Next();
        if (token == Token::Condition) token = Next();
        if (token == Token::String) {
            entry.value = span_;
            entry.end = index + 1;
            after_value = true;
        } else if (token == Token::Open) {
            if (open.size() == kMaxKeyValuesDepth) {
                Fail(token_line_,
                     "blocks nested deeper than " + std::to_string(kMaxKeyValuesDepth));
            }
            entry.block = true;
            open.push_back(index);
        } else {
            Fail(entry.line, "a key with no value or block");
        }
        out_.entries_.push_back(entry);
    }
    if (!open.empty()) Fail(out_.entries_[open.back()].line, "block not closed");
    out_.entries_[KeyValues::kFile].block = true;
    out_.entries_[KeyValues::kFile].end = static_cast<KeyValues::Index>(out_.entries_.size());
    return std::move(out_);
}

KeyValuesParser::Token KeyValuesParser::Next() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '\n') {
            ++line_;
            ++at_;
        } else if (IsAsciiSpace(c)) {
            ++at_;
        } else if (c == '/' && text_.substr(at_, 2) == "//") {
            at_ = std::min(text_.find('\n', at_), text_.size());
        } else {
            break;
        }
    }
    token_line_ = line_;
    if (at_ == text_.size()) return Token::End;
    switch (text_[at_]) {
        case '{':
            ++at_;
            return Token::Open;
        case '}':
            ++at_;
            return Token::Close;
        case '[': {
            const std::size_t close = text_.find_first_of("]\n", at_);
            if (close == std::string_view::npos || text_[close] != ']') {
                Fail(token_line_, "condition not closed on its line");
            }
            at_ = close + 1;
            return Token::Condition;
        }
        case '"':
            ReadQuoted();
            return Token::String;
        default:
            ReadUnquoted();
            return Token::String;
    }
}

void KeyValuesParser::ReadQuoted() {
    std::string& out = out_.text_;
    const std::size_t begin = out.size();
    ++at_;  // the opening quote
    for (;;) {
        if (at_ == text_.size()) Fail(token_line_, "string not closed");
        const char c = text_[at_++];
        if (c == '"') break;
        if (c == '\n') ++line_;
        if (c == '\\' && at_ < text_.size()) {
            const char escaped = text_[at_];
            const char meant = escaped == 'n'    ? '\n'
                               : escaped == 't'  ? '\t'
                               : escaped == '\\' ? '\\'
                               : escaped == '"'  ? '"'
                                                 : '\0';
            if (meant != '\0') {
                out.push_back(meant);
                ++at_;
                continue;
            }
        }
        out.push_back(c);
    }
    span_ = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(out.size() - begin)};
}

void KeyValuesParser::ReadUnquoted() {
    const std::size_t begin = at_;
    while (at_ < text_.size() && !EndsUnquoted(text_[at_])) ++at_;
    std::string& out = out_.text_;
    span_ = {static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(at_ - begin)};
    out.append(text_.substr(begin, at_ - begin));
}

KeyValues::Index KeyValues::Find(Index block, std::string_view key) const {
    Index found = kNotFound;
    for (Index i = block + 1; i < entries_[block].end; i = entries_[i].end) {
        if (EqualsNoCase(Key(i), key)) found = i;
    }
    return found;
}

std::vector<KeyValues::Index> KeyValues::Children(Index block) const {
    std::vector<Index> all;
    for (Index i = block + 1; i < entries_[block].end; i = entries_[i].end) all.push_back(i);
    // Grouped by key, each group in file order, so the last of each group is kept; a
    // sort rather than a search per key, as a block may hold millions of entries.
    std::stable_sort(all.begin(), all.end(),
                     [this](Index a, Index b) { return LessNoCase(Key(a), Key(b)); });
    std::vector<Index> kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i + 1 == all.size() || !EqualsNoCase(Key(all[i]), Key(all[i + 1]))) {
            kept.push_back(all[i]);
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

KeyValues ParseKeyValues(std::string_view text, std::string_view file) {
    // Windows' editors save "Unicode" as UTF-16 with a byte-order mark. Read as bytes it
    // fails at its first character, for a reason that says nothing of the encoding.
    const bool little_endian = text.starts_with("\xFF\xFE");
    if (!little_endian && !text.starts_with("\xFE\xFF")) return KeyValuesParser(text, file).Parse();
    if (text.size() > kMaxKeyValuesFileSize) ThrowSteamFileError(file, 0, "larger than 16 MiB");
    std::u16string units((text.size() - 2) / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(text[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(text[3 + 2 * i]);
        units[i] = static_cast<char16_t>(little_endian ? first | second << 8 : second | first << 8);
    }
    // An unpaired surrogate becomes U+FFFD, and so does a lone last byte.
    std::string utf8 = Utf16ToUtf8(units);
    if (text.size() % 2 != 0) utf8.append("\xEF\xBF\xBD");
    // The file's size was checked; three bytes of UTF-8 for two of UTF-16 may pass it.
    return KeyValuesParser(utf8, file, utf8.size()).Parse();
}

}  // namespace vessmark
