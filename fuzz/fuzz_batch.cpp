// The whole batch path of vessmark-id, bytes in and lines out, fed in pieces of any size:
// never a crash, as many output lines as the input has lines, every JSON line valid
// JSON, and every form written for an accepted line read back as the same account.
// The first input byte picks the output format, the size of the pieces, and whether
// --find-guids is given (its search then covers the first 65,536 accounts only).

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "idtool/cli.h"
#include "memory_io.h"
#include "convert/fields.h"
#include "convert/read_id.h"
#include "fuzz/line_count.h"

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view line = {}) {
    std::fprintf(stderr, "fuzz_batch: %.*s\n  line: %.*s\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(line.size()), line.data());
    std::abort();
}

// A strict reader of the JSON the program writes: null, or one flat object of strings
// and integers. Anything else, or anything malformed, fails.
class JsonLine {
  public:
    explicit JsonLine(std::string_view text) : text_(text) {}

    // nullopt for null.
    std::optional<std::map<std::string, std::string>> Read() {
        Space();
        if (text_.substr(at_) == "null") return std::nullopt;
        std::map<std::string, std::string> object;
        Expect('{');
        Space();
        if (Peek() != '}') {
            for (;;) {
                Space();
                const std::string key = String();
                Space();
                Expect(':');
                Space();
                const std::string value = Peek() == '"' ? String() : Integer();
                if (!object.emplace(key, value).second) Fail("a key twice", text_);
                Space();
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                break;
            }
        }
        Expect('}');
        Space();
        if (at_ != text_.size()) Fail("text after the JSON value", text_);
        return object;
    }

  private:
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void Expect(char c) {
        if (Peek() != c) Fail("malformed JSON", text_);
        ++at_;
    }
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    std::string Integer() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        if (at_ == start) Fail("malformed JSON value", text_);
        return std::string(text_.substr(start, at_ - start));
    }
    // Escapes are checked and kept as they are; values the round trip reads have none.
    std::string String() {
        Expect('"');
        std::string value;
        for (;;) {
            if (at_ >= text_.size()) Fail("unterminated JSON string", text_);
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return value;
            if (c < 0x20) Fail("raw control character in a JSON string", text_);
            if (c == '\\') {
                const char e = Peek();
                ++at_;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++at_) {
                        if (!std::isxdigit(static_cast<unsigned char>(Peek()))) {
                            Fail("malformed \\u escape", text_);
                        }
                    }
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    Fail("unknown JSON escape", text_);
                }
                value.push_back('\\');
                continue;
            }
            value.push_back(static_cast<char>(c));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Every written form of an accepted line that is an id's text reads back as the very
// same id; a form that could not is not written. The digests, the account number and the
// parts are what its id writes. Exactly the forms the id has are there, and the form the
// line was read as is the one its input reads as.
void CheckRoundTrip(const std::map<std::string, std::string>& object, std::string_view line) {
    const auto id64_text = object.find("id64");
    const auto input = object.find("input");
    const auto form = object.find("form");
    if (id64_text == object.end() || input == object.end()) Fail("no id64 or input", line);
    if (form == object.end()) Fail("no form for a line read from text", line);
    const vessmark::ParsedId id = vessmark::ParseSteamId(id64_text->second);
    if (!id.ok()) Fail("the id64 written does not read back", line);
    // A GUID, a DayZ id or a profile name found reads as no form by itself.
    if (const vessmark::ParsedId read = vessmark::ParseSteamId(input->second);
        read.ok() && vessmark::NameOf(read.form) != form->second) {
        Fail("the form named is not the one the input reads as", line);
    }
    using vessmark::IdField;
    const vessmark::IdToWrite written(id.id, vessmark::ReadForm::Id64);
    for (const vessmark::IdFieldInfo& entry : vessmark::kIdFields) {
        const auto value = object.find(std::string(entry.name));
        if ((value != object.end()) != vessmark::HasField(entry.field, written)) {
            Fail("a form is missing, or there for a kind without it", line);
        }
        if (value == object.end() || entry.field == IdField::Form) continue;
        std::string expected;
        vessmark::AppendField(expected, entry.field, id.id, {});
        if (entry.field == IdField::Guid || entry.field == IdField::Dayz ||
            entry.field == IdField::Account || entry.field >= IdField::Type) {
            if (value->second != expected) Fail("a form differs from its id's", line);
            continue;
        }
        std::string text = value->second;
        // A short invite code is only read as a link.
        if (entry.field == IdField::Invite) text.insert(0, vessmark::kInviteLinkPrefix);
        const vessmark::ParsedId back = vessmark::ParseSteamId(text);
        if (!back.ok()) Fail("a written form does not read back", line);
        if (back.id.Id64() != id.id.Id64()) Fail("a written form reads back as another id", line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string_view> args;
    const bool json = (control & 1) == 0;
    const auto& field = vessmark::kIdFields[(control >> 1) % vessmark::kIdFields.size()];
    if (!json) args = {"--field", field.name};
    const bool find_guids = ((control >> 1) / vessmark::kIdFields.size()) % 2 == 1;
    if (find_guids) args.push_back("--find-guids");
    const std::size_t piece = std::size_t{1} << (control >> 5);  // 1 to 128 bytes a read

    vessmark::MemoryIo memory(input, piece);
    memory.io.find_guids = [](std::span<const vessmark::AccountDigest> guids,
                              const vessmark::GuidSearchOptions& options) {
        vessmark::GuidSearchOptions small = options;
        small.first = 0;
        small.last = 0xFFFF;
        return vessmark::FindGuids(guids, small);
    };
    const int code = memory.Run(args);
    if (code != vessmark::kExitConverted && code != vessmark::kExitRejected) {
        Fail("an exit code other than 0 or 1");
    }
    if (memory.err.find('\x1b') != std::string::npos) Fail("a raw ESC in a message", memory.err);
    const std::string& out = memory.out;

    std::vector<std::string_view> lines;
    for (std::string_view rest = out; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) Fail("output ends without a line end", rest);
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.size() != fuzz::CountInputLines(input)) Fail("output lines differ from input lines");

    for (const std::string_view line : lines) {
        if (!json) {
            // A digest, the parts' names and the form read are no way back.
            if (line.empty() || field.field == vessmark::IdField::Guid ||
                field.field == vessmark::IdField::Dayz || field.field >= vessmark::IdField::Type) {
                continue;
            }
            // Account number 0 belongs to some kinds (multiseat, anonymous), and on its
            // own it is no id.
            if (field.field == vessmark::IdField::Account && line == "0") continue;
            std::string text(line);
            if (field.field == vessmark::IdField::Invite) {
                text.insert(0, vessmark::kInviteLinkPrefix);
            }
            if (!vessmark::ParseSteamId(text).ok())
                Fail("a written field does not read back", line);
            continue;
        }
        const auto object = JsonLine(line).Read();
        if (!object || object->contains("error")) continue;
        CheckRoundTrip(*object, line);
    }
    return 0;
}
