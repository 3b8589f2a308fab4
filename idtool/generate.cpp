#include "idtool/generate.h"

#include <algorithm>

#include "idtool/version.h"

namespace vessmark {

namespace {

// Where the man page's source lines are wrapped; roff joins them again.
constexpr std::size_t kRoffWidth = 78;

// A name as roff writes what is typed: each "-" a minus sign, not a hyphen.
std::string Roff(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '-') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// roff text with its requests (lines that start with '.') kept as they are and its text
// lines wrapped; a wrapped line that would start with a control character is escaped.
void AppendRoff(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with('.')) {
            out.append(line).push_back('\n');
            continue;
        }
        std::size_t length = 0;
        while (!line.empty()) {
            const std::size_t word_end = std::min(line.find(' '), line.size());
            const std::string_view word = line.substr(0, word_end);
            line.remove_prefix(std::min(word_end + 1, line.size()));
            if (length != 0 && length + 1 + word.size() > kRoffWidth) {
                out.push_back('\n');
                length = 0;
            } else if (length != 0) {
                out.push_back(' ');
                ++length;
            }
            if (length == 0 && (word.starts_with('.') || word.starts_with('\''))) {
                out.append("\\&");
                length += 2;
            }
            out.append(word);
            length += word.size();
        }
        out.push_back('\n');
    }
}

// Which ids have a form, as the manual says it; nothing for every kind.
std::string_view KindsText(FieldKinds kinds) {
    switch (kinds) {
        case FieldKinds::Every:
            return {};
        case FieldKinds::Individual:
            return "individuals only";
        case FieldKinds::DesktopIndividual:
            return "individuals of the desktop instance only";
        case FieldKinds::PublicDesktopIndividual:
            return "individuals of the public universe and the desktop instance only";
        case FieldKinds::Clan:
            return "groups only";
        case FieldKinds::Read:
            return "ids read from text only";
    }
    return {};
}

void AppendOptions(std::string& out) {
    out.append(".SH OPTIONS\n");
    for (const OptionInfo& option : kOptions) {
        out.append(".TP\n");
        if (!option.argument.empty()) {
            out.append(".BI ")
                .append(Roff(option.name))
                .append(" \" ")
                .append(Lowercase(option.argument))
                .append("\"\n");
        } else if (!option.short_name.empty()) {
            out.append(".BR ")
                .append(Roff(option.short_name))
                .append(" \", \" ")
                .append(Roff(option.name))
                .append("\n");
        } else {
            out.append(".B ").append(Roff(option.name)).append("\n");
        }
        AppendRoff(out, WithRange(option.manual, option.range));
    }
    out.append(
        ".PP\nAn option's value may also follow an equals sign (\\-\\-field=guid);\n"
        ".B \\-\\-\nends the options.\n");
}

void AppendFields(std::string& out) {
    out.append(".SH FIELDS\nThe names\n.B ")
        .append(Roff(OptionOf(OptionId::Field).name))
        .append(
            "\ntakes and the keys of the JSON, in its order; the table's caption follows\n"
            "each name.\n");
    const auto entry = [&](std::string_view name, std::string_view captions,
                           std::string_view about) {
        out.append(".TP\n.BR ").append(Roff(name)).append(" \" (").append(captions).append(")\"\n");
        AppendRoff(out, about);
    };
    for (const IdFieldInfo& info : kIdFields) {
        std::string captions(info.caption);
        if (!info.link_caption.empty()) captions.append(", ").append(info.link_caption);
        std::string about(info.about.empty() ? info.title : info.about);
        if (const std::string_view kinds = KindsText(info.kinds); !kinds.empty()) {
            about.append("; ").append(kinds);
        }
        entry(info.name, captions, about);
    }
    out.append(".PP\nWith\n.B ").append(Roff(OptionOf(OptionId::Local).name)).append("\nalso:\n");
    for (const AccountFieldInfo& info : kAccountFields) entry(info.name, info.caption, info.about);
}

void AppendExitStatuses(std::string& out) {
    out.append(".SH EXIT STATUS\n");
    for (const ExitStatusInfo& status : kExitStatuses) {
        out.append(".TP\n.B ").append(std::to_string(status.code)).append("\n");
        AppendRoff(out, status.manual);
    }
}

std::string ManPage() {
    std::string out = ".TH VESSMARK-ID 1 \"\" \"vessmark-id ";
    out.append(kIdToolVersion).append("\" \"User Commands\"\n");
    out.append(manual::kProse);
    AppendOptions(out);
    AppendFields(out);
    AppendExitStatuses(out);
    out.append(manual::kFilesAndExamples);
    return out;
}

}  // namespace

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string OptionSummary(const OptionInfo& option) {
    // --field's help is written from the fields' table; its first clause is its own.
    std::string text(option.help.empty() ? "only that value, one line per id"
                                         : WithRange(option.help, option.range));
    std::replace(text.begin(), text.end(), '\n', ' ');
    text = text.substr(0, std::min(text.find_first_of(";("), text.size()));
    // A long one ends at its last comma that fits, or else at a word.
    constexpr std::size_t kLongest = 60;
    if (text.size() > kLongest) {
        const std::size_t comma = text.rfind(", ", kLongest);
        text.resize(comma != std::string::npos ? comma : text.rfind(' ', kLongest));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == ':')) {
        text.pop_back();
    }
    return text;
}

std::string GeneratedText(GenerateKind kind) {
    switch (kind) {
        case GenerateKind::Man:
            return ManPage();
        case GenerateKind::Bash:
            return BashCompletion();
        case GenerateKind::Zsh:
            return ZshCompletion();
        case GenerateKind::Fish:
            return FishCompletion();
        case GenerateKind::PowerShell:
            return PowerShellCompletion();
    }
    return {};
}

}  // namespace vessmark
