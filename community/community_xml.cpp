#include "community/community_xml.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/ascii.h"
#include "base/decimal.h"

namespace vessmark {

namespace {

// A profile answer nests four levels deep; anything far deeper is not one.
constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kMaxNameLength = 64;

constexpr std::string_view kTooLarge = "it is larger than 1 MiB";
constexpr std::string_view kNoRoot = "it is not XML: no root element";
constexpr std::string_view kDeclaration = "it is not well-formed XML: a broken XML declaration";
constexpr std::string_view kDoctype = "it has a document type declaration";
constexpr std::string_view kProcessing = "it has a processing instruction";
constexpr std::string_view kComment = "it is not well-formed XML: a broken comment";
constexpr std::string_view kCdata = "it is not well-formed XML: a broken CDATA section";
constexpr std::string_view kMarkup = "it is not well-formed XML: a broken tag";
constexpr std::string_view kName = "it is not well-formed XML: a broken or overlong name";
constexpr std::string_view kAttribute = "it is not well-formed XML: a broken attribute";
constexpr std::string_view kMismatch =
    "it is not well-formed XML: an end tag does not match its start tag";
constexpr std::string_view kUnclosed = "it is not well-formed XML: it ends inside an element";
constexpr std::string_view kReference =
    "it is not well-formed XML: an unknown or broken entity or character reference";
constexpr std::string_view kControl = "it is not well-formed XML: a control character";
constexpr std::string_view kCdataEnd = "it is not well-formed XML: ']]>' in text";
constexpr std::string_view kOutside = "it is not well-formed XML: text outside the root element";
constexpr std::string_view kTooDeep = "its elements nest deeper than 16";
constexpr std::string_view kNeither = "it is XML, but neither a profile nor an error";
constexpr std::string_view kNoId = "the profile has no steamID64";
constexpr std::string_view kTwoIds = "the profile has more than one steamID64";
constexpr std::string_view kIdNotNumber = "its steamID64 is not a number";
constexpr std::string_view kIdNotIndividual =
    "its steamID64 is not an individual account's id in the public universe";

constexpr std::string_view kProfileRoot = "profile";
constexpr std::string_view kErrorRoot = "response";
constexpr std::string_view kIdElement = "steamID64";
constexpr std::string_view kErrorElement = "error";

// Universe 1 (public), type 1 (individual), instance 1 (desktop): the upper half of the
// SteamID64 of every profile.
constexpr std::uint64_t kIndividualHigh = 0x01100001;

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr std::uint32_t DigitValue(char c) {
    if (IsAsciiDigit(c)) return static_cast<std::uint32_t>(c - '0');
    return static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
}
constexpr bool IsNameStart(char c) {
    return IsAsciiLetter(c) || c == '_' || c == ':';
}
constexpr bool IsNameChar(char c) {
    return IsNameStart(c) || IsAsciiDigit(c) || c == '-' || c == '.';
}
// XML forbids every C0 control character but these three, wherever it stands.
constexpr bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 && !IsSpace(c);
}
constexpr bool IsXmlCharValue(std::uint32_t v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

// One pass over the document, checking it is well-formed and noting, of the root's
// children, how many steamID64 and error elements there are and where the first
// steamID64's content lies.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::string_view Walk() {
        if (Starts("\xEF\xBB\xBF")) pos_ += 3;
        if (Starts("<?xml") && pos_ + 5 < text_.size() && IsSpace(text_[pos_ + 5])) {
            if (auto problem = Declaration(); !problem.empty()) return problem;
        }
        if (auto problem = Misc(); !problem.empty()) return problem;
        if (!Starts("<")) return pos_ == text_.size() ? kNoRoot : kOutside;
        if (auto problem = Elements(); !problem.empty()) return problem;
        return Misc();
    }

    std::string_view root() const { return root_; }
    std::size_t id_count() const { return id_count_; }
    std::size_t error_count() const { return error_count_; }
    bool id_is_plain_text() const { return id_plain_; }
    std::string_view id_text() const { return id_text_; }

  private:
    bool Starts(std::string_view prefix) const {
        return text_.substr(pos_, prefix.size()) == prefix;
    }

    // Everything up to "?>", with no markup or control characters in it.
    std::string_view Declaration() {
        for (pos_ += 5; pos_ < text_.size(); ++pos_) {
            if (Starts("?>")) {
                pos_ += 2;
                return {};
            }
            const char c = text_[pos_];
            if (c == '<' || c == '>' || IsControl(c)) return kDeclaration;
        }
        return kDeclaration;
    }

    // White space and comments, before and after the root element.
    std::string_view Misc() {
        while (pos_ < text_.size()) {
            if (IsSpace(text_[pos_])) {
                ++pos_;
            } else if (Starts("<!--")) {
                if (auto problem = Comment(); !problem.empty()) return problem;
            } else if (Starts("<!DOCTYPE")) {
                return kDoctype;
            } else if (Starts("<?")) {
                return kProcessing;
            } else if (Starts("<!")) {
                return kMarkup;
            } else if (Starts("<")) {
                return root_.empty() ? std::string_view{} : kOutside;
            } else {
                return kOutside;
            }
        }
        return {};
    }

    // "<!--" ... "-->", without "--" inside.
    std::string_view Comment() {
        for (pos_ += 4; pos_ < text_.size(); ++pos_) {
            if (Starts("--")) {
                if (!Starts("-->")) return kComment;
                pos_ += 3;
                return {};
            }
            if (IsControl(text_[pos_])) return kComment;
        }
        return kComment;
    }

    std::string_view Cdata() {
        for (pos_ += 9; pos_ < text_.size(); ++pos_) {
            if (Starts("]]>")) {
                pos_ += 3;
                return {};
            }
            if (IsControl(text_[pos_])) return kControl;
        }
        return kCdata;
    }

    std::string_view Name(std::string_view& name) {
        const std::size_t begin = pos_;
        if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) return kName;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        if (pos_ - begin > kMaxNameLength) return kName;
        name = text_.substr(begin, pos_ - begin);
        return {};
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }

    // "&amp;" and the other four, or a character reference to a character XML allows.
    std::string_view Reference() {
        constexpr std::array<std::string_view, 5> kEntities{"&amp;", "&lt;", "&gt;", "&quot;",
                                                            "&apos;"};
        for (const std::string_view entity : kEntities) {
            if (Starts(entity)) {
                pos_ += entity.size();
                return {};
            }
        }
        if (!Starts("&#")) return kReference;
        pos_ += 2;
        const bool hex = Starts("x");
        if (hex) ++pos_;
        // Seven decimal or six hex digits reach past the last character; more is an
        // attempt to overflow, not a character.
        const std::size_t max_digits = hex ? 6 : 7;
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (pos_ < text_.size() &&
               (hex ? IsAsciiHexDigit(text_[pos_]) : IsAsciiDigit(text_[pos_]))) {
            if (++digits > max_digits) return kReference;
            value = value * (hex ? 16 : 10) + DigitValue(text_[pos_++]);
        }
        if (digits == 0 || !Starts(";") || !IsXmlCharValue(value)) return kReference;
        ++pos_;
        return {};
    }

    // Attributes up to '>' or "/>"; sets `empty` for the latter.
    std::string_view Attributes(bool& empty) {
        for (;;) {
            const std::size_t before = pos_;
            SkipSpace();
            if (Starts("/>")) {
                pos_ += 2;
                empty = true;
                return {};
            }
            if (Starts(">")) {
                ++pos_;
                empty = false;
                return {};
            }
            // Attributes are separated from the name and each other by white space.
            if (pos_ == before) return kMarkup;
            std::string_view name;
            if (auto problem = Name(name); !problem.empty()) return problem;
            SkipSpace();
            if (!Starts("=")) return kAttribute;
            ++pos_;
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
                return kAttribute;
            }
            const char quote = text_[pos_++];
            for (;;) {
                if (pos_ >= text_.size()) return kAttribute;
                const char c = text_[pos_];
                if (c == quote) break;
                if (c == '<' || IsControl(c)) return kAttribute;
                if (c == '&') {
                    if (auto problem = Reference(); !problem.empty()) return problem;
                } else {
                    ++pos_;
                }
            }
            ++pos_;
        }
    }

    // The root element and everything in it, depth first, without recursion.
    std::string_view Elements() {
        std::array<std::string_view, kMaxDepth> open{};
        std::size_t depth = 0;
        bool in_id = false;  // inside the first steamID64 child of the root
        std::size_t id_begin = 0;
        do {
            if (pos_ >= text_.size()) return kUnclosed;
            const char c = text_[pos_];
            if (c != '<') {
                if (c == '&') {
                    if (auto problem = Reference(); !problem.empty()) return problem;
                    if (in_id) id_plain_ = false;
                    continue;
                }
                if (IsControl(c)) return kControl;
                if (Starts("]]>")) return kCdataEnd;
                ++pos_;
                continue;
            }
            const std::size_t markup = pos_;
            if (Starts("</")) {
                if (depth == 0) return kMarkup;
                pos_ += 2;
                std::string_view name;
                if (auto problem = Name(name); !problem.empty()) return problem;
                SkipSpace();
                if (!Starts(">")) return kMarkup;
                ++pos_;
                if (name != open[depth - 1]) return kMismatch;
                --depth;
                if (in_id && depth == 1) {
                    id_text_ = text_.substr(id_begin, markup - id_begin);
                    in_id = false;
                }
                continue;
            }
            if (in_id) id_plain_ = false;
            if (Starts("<!--")) {
                if (auto problem = Comment(); !problem.empty()) return problem;
                continue;
            }
            if (Starts("<![CDATA[")) {
                if (auto problem = Cdata(); !problem.empty()) return problem;
                continue;
            }
            if (Starts("<?")) return kProcessing;
            if (Starts("<!")) return kMarkup;
            ++pos_;
            std::string_view name;
            if (auto problem = Name(name); !problem.empty()) return problem;
            bool empty = false;
            if (auto problem = Attributes(empty); !problem.empty()) return problem;
            if (depth == 0) {
                root_ = name;
            } else if (depth == 1) {
                if (name == kIdElement && id_count_++ == 0) {
                    // <steamID64/> has no content: an empty text, which is no number.
                    in_id = !empty;
                    id_begin = pos_;
                    id_plain_ = true;
                }
                if (name == kErrorElement) ++error_count_;
            }
            if (!empty) {
                if (depth == kMaxDepth) return kTooDeep;
                open[depth++] = name;
            }
        } while (depth > 0);
        return {};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string_view root_;
    std::size_t id_count_ = 0;
    std::size_t error_count_ = 0;
    bool id_plain_ = false;
    std::string_view id_text_;
};

CommunityAnswer Unexpected(std::string_view problem) {
    return {CommunityAnswer::Kind::Unexpected, 0, problem};
}

CommunityAnswer ReadSteamId64(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Twenty digits hold every 64-bit number; the ids wanted have seventeen.
    if (text.empty() || text.size() > 20) return Unexpected(kIdNotNumber);
    if (!std::all_of(text.begin(), text.end(), IsAsciiDigit)) return Unexpected(kIdNotNumber);
    const std::optional<std::uint64_t> id = ParseDecimal<std::uint64_t>(text);
    if (!id) return Unexpected(kIdNotIndividual);
    const std::uint64_t value = *id;
    if ((value >> 32) != kIndividualHigh || (value & 0xFFFFFFFFu) == 0) {
        return Unexpected(kIdNotIndividual);
    }
    return {CommunityAnswer::Kind::Profile, value, {}};
}

}  // namespace

CommunityAnswer ReadCommunityAnswer(std::string_view xml) {
    if (xml.size() > kMaxCommunityAnswerBytes) return Unexpected(kTooLarge);
    Reader reader(xml);
    if (const std::string_view problem = reader.Walk(); !problem.empty()) {
        return Unexpected(problem);
    }
    if (reader.root() == kErrorRoot && reader.error_count() > 0) {
        return {CommunityAnswer::Kind::NoProfile, 0, {}};
    }
    if (reader.root() != kProfileRoot) return Unexpected(kNeither);
    if (reader.id_count() == 0) return Unexpected(kNoId);
    if (reader.id_count() > 1) return Unexpected(kTwoIds);
    if (!reader.id_is_plain_text()) return Unexpected(kIdNotNumber);
    return ReadSteamId64(reader.id_text());
}

}  // namespace vessmark
