#include "idtool/options.h"

#include <algorithm>
#include <initializer_list>

#include "base/decimal.h"
#include "convert/text.h"

namespace vessmark {

namespace {

constexpr std::string_view kUsage =
    R"(Usage: vessmark-id [OPTION]... [ID]...
       vessmark-id --find-guids [--jobs N] [OPTION]... [GUID]...
       vessmark-id --active [OPTION]...
       vessmark-id --local [--steam-dir DIR] [--show-login] [OPTION]...
       vessmark-id --generate KIND
Converts Steam account ids between their written forms, offline unless --resolve
is given. With no ID, or with an ID of -, converts each line of standard input
into exactly one line of output, so the output stays aligned with the input: one
JSON value per line by default, an empty one (JSON: null) for an empty line or a
line starting with #, and for a line that is not an id an empty line or
{"input": ..., "error": ...}.

An ID is one of:
  12229257                       account number, 1 to 4294967295
  76561197972494985              SteamID64
  STEAM_0:1:6114628              Steam2 text (STEAM_1:... too)
  1:6114628                      short Steam ID text, X:Y
  [U:1:12229257]                 Steam3 text of any kind: [g:1:4] a clan,
                                 [G:1:5] a game server, [A:1:5:7], [T:1:7]...
  103582791429521412             a SteamID64 of any kind: a group, a server...
  https://steamcommunity.com/profiles/76561197972494985
  https://steamcommunity.com/gid/103582791429521412
                                 also without https://, with www., with
                                 [U:1:N] for the number, a query or more path
  qpn-pmn                        invite code, four or more letters dashed in
                                 the middle; any code as https://s.team/p/fff
                                 or https://steamcommunity.com/user/fff
  ALQF4-BYCA                     friend code
  steam:110000100ba9a89          the SteamID64 in hex, as FiveM writes it
  https://steamcommunity.com/id/NAME
                                 a profile's chosen name, with --resolve only;
                                 also written as the other addresses, or id/NAME
  8d3cb34e5ac9dc18d1971fa3378d3c0c
                                 GUID, with --find-guids only
  zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=
                                 DayZ id, with --find-guids only
Letters may be in either case. Standard input may be UTF-8 (with or without its
byte-order mark) or UTF-16 with its mark.

Options:
)";

// Where an option's help starts, and the width its lines are wrapped to.
constexpr std::size_t kHelpColumn = 23;
constexpr std::size_t kHelpWidth = 79;

// "a, b and c".
std::string Listed(std::initializer_list<FieldKinds> kinds) {
    std::vector<std::string_view> names;
    for (const IdFieldInfo& info : kIdFields) {
        if (std::find(kinds.begin(), kinds.end(), info.kinds) != kinds.end()) {
            names.push_back(info.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) text.append(i + 1 == names.size() ? " and " : ", ");
        text.append(names[i]);
    }
    return text;
}

// --field's help: every name, and which kinds lack which forms.
std::string FieldHelp() {
    std::string text = "only that value, one line per id; NAME is one of ";
    for (const IdFieldInfo& info : kIdFields) {
        text.append(info.name).append(&info == &kIdFields.back() ? "; " : ", ");
    }
    text.append("a line whose kind has no such form is rejected (a group has no ")
        .append(InfoOf(IdField::Steam2).name)
        .append(": only individuals have ")
        .append(Listed({FieldKinds::Individual, FieldKinds::DesktopIndividual,
                        FieldKinds::PublicDesktopIndividual}))
        .append("; only groups ")
        .append(Listed({FieldKinds::Clan}))
        .append("; a form that cannot carry an id's universe or instance is left out: ")
        .append(Listed({FieldKinds::DesktopIndividual}))
        .append(" only for the desktop instance, ")
        .append(Listed({FieldKinds::PublicDesktopIndividual}))
        .append(" only for the public universe's desktop instance); ")
        .append(InfoOf(IdField::Form).name)
        .append(" is the form each line was read as: ");
    for (const ReadFormInfo& form : kReadForms) {
        text.append(form.name).append(&form == &kReadForms.back() ? "" : ", ");
    }
    return text;
}

// Words wrapped to the help's width, its lines separated by '\n'.
std::string Wrapped(std::string_view text) {
    std::string lines;
    std::size_t line_length = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line_length != 0 && kHelpColumn + line_length + 1 + word.size() > kHelpWidth) {
            lines.push_back('\n');
            line_length = 0;
        } else if (line_length != 0) {
            lines.push_back(' ');
            ++line_length;
        }
        lines.append(word);
        line_length += word.size();
    }
    return lines;
}

void AppendOptionHelp(std::string& out, const OptionInfo& option) {
    std::string head = "  ";
    head.append(option.name);
    if (!option.argument.empty()) head.append(" ").append(option.argument);
    out.append(head).append(kHelpColumn - std::min(head.size(), kHelpColumn - 1), ' ');
    const std::string help =
        option.help.empty() ? Wrapped(FieldHelp()) : WithRange(option.help, option.range);
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = std::min(help.find('\n', at), help.size());
        if (at != 0) out.append(kHelpColumn, ' ');
        out.append(help, at, end - at).push_back('\n');
        at = end + 1;
    }
}

// "--jobs must be a whole number from 1 to 1024".
std::string RangeProblem(const OptionInfo& option) {
    std::string problem(option.name);
    if (option.range.max == option.range.min + 1)
        return problem + " must be " + RangeText(option.range);
    problem.append(" must be a whole number");
    if (!option.range.unit.empty()) problem.append(" of ").append(option.range.unit);
    return problem + " from " + RangeText(option.range);
}

// value as the option's number: digits only, no more of them than its largest value has
// (so "0010" is refused where 10 is taken), within its range.
std::optional<unsigned> NumberOf(const OptionInfo& option, std::string_view value) {
    const std::size_t digits = std::to_string(option.range.max).size();
    const auto number = value.size() > digits ? std::nullopt : ParseDecimal<unsigned>(value);
    if (!number || *number < option.range.min || *number > option.range.max) return std::nullopt;
    return number;
}

// The rules the rows carry, over the options given, in the table's order.
std::string RuleProblem(OptionSet given, const Options& options) {
    for (const OptionInfo& option : kOptions) {
        if ((given & Bit(option.id)) == 0) continue;
        for (const OptionInfo& other : kOptions) {
            if ((option.excludes & given & Bit(other.id)) != 0) {
                return std::string(option.name) + " and " + std::string(other.name) +
                       " cannot be combined";
            }
        }
        if (option.needs && (given & Bit(*option.needs)) == 0) {
            return std::string(option.name) + std::string(option.needs_joint) +
                   std::string(OptionOf(*option.needs).name);
        }
        if (!option.takes_ids && !options.ids.empty()) {
            return std::string(option.name) + " takes no ids";
        }
    }
    return {};
}

// The option args[i] names, taking its value from "--name=value" or the next argument.
// Null when it names none.
const OptionInfo* TakeOption(std::span<const std::string_view> args, std::size_t& i,
                             std::optional<std::string_view>& value) {
    const std::string_view arg = args[i];
    for (const OptionInfo& option : kOptions) {
        if (arg == option.name || (!option.short_name.empty() && arg == option.short_name)) {
            if (!option.argument.empty() && i + 1 < args.size()) value = args[++i];
            return &option;
        }
        if (!option.argument.empty() && arg.size() > option.name.size() &&
            arg.starts_with(option.name) && arg[option.name.size()] == '=') {
            value = arg.substr(option.name.size() + 1);
            return &option;
        }
    }
    return nullptr;
}

// Two formats asked for: named as they are listed last to first in kOutputFormats.
std::string FormatClash(OutputFormat first, OutputFormat second) {
    for (auto info = kOutputFormats.rbegin(); info != kOutputFormats.rend(); ++info) {
        if (info->format != first && info->format != second) continue;
        const OutputFormat other = info->format == first ? second : first;
        return std::string(info->option) + " and " + std::string(InfoOf(other).option) +
               " cannot be combined";
    }
    return {};
}

// What --field's value needs beyond what the option's row says, from the fields' rows:
// an account field goes with --local and the option its row names; with --local, an id
// field must be one an individual account has (a group column would be all blanks).
std::string FieldProblem(OptionSet given, const Options& options) {
    const std::string_view name =
        options.account_field
            ? kAccountFields[static_cast<std::size_t>(*options.account_field)].name
            : InfoOf(options.convert.field).name;
    const std::string field = std::string(OptionOf(OptionId::Field).name) + " " + std::string(name);
    if (!options.account_field) {
        const bool individual = HasField(options.convert.field, SteamIdParts::Individual(1));
        return options.local && !individual
                   ? field + " is not a form of the individual accounts --local lists"
                   : std::string();
    }
    const AccountFieldInfo& info = kAccountFields[static_cast<std::size_t>(*options.account_field)];
    for (const OptionId needed : {OptionId::Local, info.needs.value_or(OptionId::Local)}) {
        if ((given & Bit(needed)) == 0) {
            return field + (needed == OptionId::Local ? " goes with " : " needs ") +
                   std::string(OptionOf(needed).name);
        }
    }
    return {};
}

// The problem with the command line, or an empty text when there is none.
std::string Parse(std::span<const std::string_view> args, Options& options) {
    OptionSet given = 0;
    std::optional<OutputFormat> format;
    bool only_ids = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (only_ids || arg.empty() || arg.front() != '-' || arg == "-") {
            options.ids.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_ids = true;
            continue;
        }
        OptionValue value;
        const OptionInfo* option = TakeOption(args, i, value.text);
        if (!option) {
            std::string problem = "unknown option '";
            AppendTerminalSafe(problem, arg);
            return problem + "'";
        }
        given |= Bit(option->id);
        if (option->range.max != 0) {
            const auto read = value.text ? NumberOf(*option, *value.text) : std::nullopt;
            if (!read) return RangeProblem(*option);
            value.number = *read;
        }
        if (const auto chosen = FormatOf(*option)) {
            if (format && *format != *chosen) return FormatClash(*format, *chosen);
            format = chosen;
        }
        if (option->apply) {
            if (std::string problem = option->apply(options, value); !problem.empty()) {
                return problem;
            }
        }
        if (option->alone) return {};
    }
    if (std::string problem = RuleProblem(given, options); !problem.empty()) return problem;
    if ((given & Bit(OptionId::Field)) != 0) {
        if (std::string problem = FieldProblem(given, options); !problem.empty()) {
            return problem;
        }
    }
    options.convert.format = format.value_or(OutputFormat::Table);
    if (!options.active && !options.local && options.ids.empty()) options.ids.push_back("-");
    options.reads_input =
        std::find(options.ids.begin(), options.ids.end(), "-") != options.ids.end();
    // A table per line would break the one-line-per-input rule, so a batch is JSON.
    if (options.reads_input && options.convert.format == OutputFormat::Table) {
        options.convert.format = OutputFormat::Json;
    }
    return {};
}

// "a, b or c" of a table's names.
template <typename Rows>
std::string NamesOf(const Rows& rows) {
    std::string names;
    for (const auto& row : rows) {
        if (!names.empty()) names.append(&row == &rows.back() ? " or " : ", ");
        names.append(row.name);
    }
    return names;
}

}  // namespace

namespace option_actions {

std::string Field(Options& options, const OptionValue& value) {
    if (!value.text) return "--field needs a name: " + FieldNameList();
    const auto account_field =
        std::find_if(kAccountFields.begin(), kAccountFields.end(),
                     [&](const AccountFieldInfo& info) { return info.name == *value.text; });
    if (account_field != kAccountFields.end()) {
        options.account_field = account_field->field;
    } else if (const auto named = IdFieldByName(*value.text)) {
        options.convert.field = *named;
        options.account_field.reset();
    } else {
        std::string problem = "unknown field '";
        AppendTerminalSafe(problem, *value.text);
        return problem + "'; expected one of " + FieldNameList();
    }
    return {};
}

std::string Steam2Prefix(Options& options, const OptionValue& value) {
    options.convert.format_options.steam2_prefix = static_cast<int>(value.number);
    return {};
}

std::string Timeout(Options& options, const OptionValue& value) {
    options.timeout = std::chrono::seconds(value.number);
    return {};
}

std::string SteamDir(Options& options, const OptionValue& value) {
    if (!value.text || value.text->empty()) return "--steam-dir needs a folder";
    options.steam_dir = *value.text;
    return {};
}

std::string Jobs(Options& options, const OptionValue& value) {
    options.jobs = value.number;
    return {};
}

std::string Generate(Options& options, const OptionValue& value) {
    if (!value.text) return "--generate needs a kind: " + NamesOf(kGenerateKinds);
    for (const GenerateKindInfo& info : kGenerateKinds) {
        if (info.name == *value.text) {
            options.generate = info.kind;
            return {};
        }
    }
    std::string problem = "unknown kind '";
    AppendTerminalSafe(problem, *value.text);
    return problem + "'; expected " + NamesOf(kGenerateKinds);
}

}  // namespace option_actions

ParsedOptions ParseOptions(std::span<const std::string_view> args,
                           const std::optional<std::string>& community_url) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    parsed.usage_problem = Parse(args, options);
    if (!parsed.usage_problem.empty() || options.help || options.version || options.generate) {
        return parsed;
    }
    if (options.resolve && community_url) {
        const auto loopback = LoopbackOrigin(*community_url);
        if (!loopback) {
            parsed.environment_problem =
                std::string(kCommunityUrlVariable) +
                " may only name a test server on this computer: http://127.0.0.1:PORT or "
                "http://[::1]:PORT";
            return parsed;
        }
        options.site = {*loopback, true};
    }
    return parsed;
}

std::string FieldNameList() {
    std::string names;
    for (const IdFieldInfo& info : kIdFields) {
        if (!names.empty()) names.append(", ");
        names.append(info.name);
    }
    names.append(" (with --local also ");
    for (const AccountFieldInfo& entry : kAccountFields) {
        names.append(entry.name).append(&entry == &kAccountFields.back() ? ")" : ", ");
    }
    return names;
}

std::string RangeText(const OptionRange& range) {
    return std::to_string(range.min) + (range.max == range.min + 1 ? " or " : " to ") +
           std::to_string(range.max);
}

std::string WithRange(std::string_view text, const OptionRange& range) {
    std::string out(text);
    constexpr std::string_view kRange = "{range}";
    if (const std::size_t at = out.find(kRange); at != std::string::npos) {
        out.replace(at, kRange.size(), RangeText(range));
    }
    return out;
}

std::string HelpText() {
    std::string help(kUsage);
    for (const OptionInfo& option : kOptions) AppendOptionHelp(help, option);
    help.append("\nExit status:\n");
    for (const ExitStatusInfo& status : kExitStatuses) {
        const std::string code = "  " + std::to_string(status.code) + "  ";
        for (std::size_t at = 0; at < status.meaning.size();) {
            const std::size_t end = std::min(status.meaning.find('\n', at), status.meaning.size());
            help.append(at == 0 ? code : std::string(code.size(), ' '))
                .append(status.meaning.substr(at, end - at))
                .push_back('\n');
            at = end + 1;
        }
    }
    help.append("\nFull documentation: man vessmark-id\n");
    return help;
}

}  // namespace vessmark
