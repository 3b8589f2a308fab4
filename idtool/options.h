#pragma once
// vessmark-id's command line: ONE table of options (name, argument, help, the manual's
// entry, what the option does, and the rules: a number's range, the option it needs, those
// it excludes), parsed once into Options with every choice that follows from them worked
// out there. The parser's checks and their messages, --help, the man page and the shells'
// completions are all written from it, from the tables of --local's fields and of the exit
// statuses here, and from convert/'s tables of fields and formats, so a rule is stated
// once and a new option is one row (and the function that does it, if it needs one).

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "community/profile_names.h"
#include "convert/fields.h"
#include "convert/formats.h"
#include "convert/line_converter.h"

namespace vessmark {

inline constexpr std::string_view kIdToolName = "vessmark-id";

// What --local writes beside an account's id forms.
enum class AccountField { Persona, MostRecent, LastLogin, Login };

enum class OptionId {
    Json,
    Csv,
    Field,
    Steam2Prefix,
    Active,
    Resolve,
    Timeout,
    Local,
    SteamDir,
    ShowLogin,
    FindGuids,
    Jobs,
    Generate,
    Help,
    Version,
};

struct AccountFieldInfo {
    AccountField field;
    std::string_view name;     // --field's NAME, the JSON key, the CSV column
    std::string_view caption;  // the table's
    std::string_view about;    // the manual's entry (roff)
    // Besides --local, which every one of them needs: "--field login needs --show-login".
    std::optional<OptionId> needs{};
};

// The names --field takes with --local, in the order JSON and CSV list them.
inline constexpr std::array<AccountFieldInfo, 4> kAccountFields{{
    {AccountField::Persona, "persona", "Persona:", "the public display name"},
    {AccountField::MostRecent, "most_recent",
     "Most recent:", "true for the account Steam signed in last (the table: yes or no)"},
    {AccountField::LastLogin, "last_login", "Last login:",
     "the last sign-in's time, as 2025\\-12\\-15T10:00:00Z (JSON: null, the table: "
     "unknown, when Steam did not write it)"},
    {AccountField::Login, "login", "Login:", "the login name, with\n.B \\-\\-show\\-login\nonly",
     OptionId::ShowLogin},
}};

// What the manual and the shells write: --generate's KIND.
enum class GenerateKind { Man, Bash, Zsh, Fish, PowerShell };

struct GenerateKindInfo {
    GenerateKind kind;
    std::string_view name;
};

inline constexpr std::array<GenerateKindInfo, 5> kGenerateKinds{{
    {GenerateKind::Man, "man"},
    {GenerateKind::Bash, "complete-bash"},
    {GenerateKind::Zsh, "complete-zsh"},
    {GenerateKind::Fish, "complete-fish"},
    {GenerateKind::PowerShell, "complete-powershell"},
}};

inline constexpr int kExitConverted = 0;
inline constexpr int kExitRejected = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStreamFailed = 3;
// Not the input's fault: no memory, a thread that cannot start. A script can tell it
// from 1 and try again, where 1 would send it to fix the input.
inline constexpr int kExitInternal = 4;
// --find-guids was interrupted: the shells' code for a program ended by SIGINT.
inline constexpr int kExitInterrupted = 130;

struct ExitStatusInfo {
    int code;
    // --help's text, its lines as shown.
    std::string_view meaning;
    // The manual's, at more length (roff).
    std::string_view manual;
};

// Every status vessmark-id exits with: --help and the man page list them.
inline constexpr std::array<ExitStatusInfo, 6> kExitStatuses{{
    {kExitConverted, "every id was converted", "every id was converted"},
    {kExitRejected,
     "some input was rejected or not resolved, Steam's files gave no account,\n"
     "or an entry of theirs was skipped (each is reported on standard error)",
     "some input was rejected, or a profile name not resolved (each reported on standard "
     "error, with its line number); with\n.B \\-\\-active\nor\n.BR \\-\\-local ,\nSteam's "
     "files gave no account or one of their entries was skipped"},
    {kExitUsage, "usage error", "usage error"},
    {kExitStreamFailed, "standard input could not be read or the output could not be written",
     "standard input could not be read, or the output could not be written (the cause is "
     "said; the program stops at the first failed write)"},
    {kExitInternal, "internal failure (out of memory, a thread that cannot start)",
     "an internal failure, not the input's: out of memory, or a thread that could not start "
     "(a memory or process limit too small for\n.BR \\-\\-jobs );\nstandard error says which "
     "(\"vessmark-id: out of memory\", \"vessmark-id: cannot start a thread: ...\"), and the "
     "same input may succeed with more memory or fewer jobs"},
    {kExitInterrupted, "--find-guids was interrupted (Ctrl-C); nothing of the batch was written",
     ".B \\-\\-find\\-guids\nwas stopped by Ctrl-C (or, on Windows, by closing the console) "
     "before it finished; nothing of the batch was written"},
}};

// Options as bits, for what an option excludes.
using OptionSet = std::uint32_t;
constexpr OptionSet Bit(OptionId id) {
    return OptionSet{1} << static_cast<unsigned>(id);
}
constexpr OptionSet Bits(std::initializer_list<OptionId> ids) {
    OptionSet set = 0;
    for (const OptionId id : ids) set |= Bit(id);
    return set;
}

// The whole numbers an option takes, both ends included; max 0: it takes no number.
// "--jobs must be a whole number from 1 to 1024"; two values are "0 or 1".
struct OptionRange {
    unsigned min = 0;
    unsigned max = 0;
    std::string_view unit{};  // said in the message: "a whole number of seconds"
};

// The site --resolve asks: steamcommunity.com, or the loopback test server that
// VESSMARK_COMMUNITY_URL names.
struct CommunitySite {
    std::string origin{kCommunityOrigin};
    bool local_test_server = false;
};

struct Options {
    // The output: its format, --field's field, --steam2-prefix.
    ConvertOptions convert;
    std::optional<AccountField> account_field;  // a --local field, in place of convert's
    bool active = false;
    bool resolve = false;
    std::chrono::seconds timeout = kDefaultResolveTimeout;
    CommunitySite site;
    bool local = false;
    bool show_login = false;
    bool find_guids = false;
    unsigned jobs = 0;           // 0: one thread for every processor the process may use
    std::string_view steam_dir;  // empty: where the platform's Steam keeps it
    std::optional<GenerateKind> generate;
    bool help = false;
    bool version = false;
    // The ids in their order, "-" for standard input: just "-" when none is given.
    std::vector<std::string_view> ids;
    bool reads_input = false;  // "-" among ids
};

// An option's value as given: its text (none when the command line ended before it) and,
// for an option with a range, the number it reads as.
struct OptionValue {
    std::optional<std::string_view> text;
    unsigned number = 0;
};

// What an option does to Options; returns the problem with its value, or an empty text.
using ApplyOption = std::string (*)(Options& options, const OptionValue& value);

// What the shells offer for an option's value.
enum class ValueCompletion { None, FieldName, Directory, GenerateKind };

namespace option_actions {
// An option that only switches something on.
template <auto member>
std::string Set(Options& options, const OptionValue&) {
    options.*member = true;
    return {};
}
std::string Field(Options& options, const OptionValue& value);
std::string Steam2Prefix(Options& options, const OptionValue& value);
std::string Timeout(Options& options, const OptionValue& value);
std::string SteamDir(Options& options, const OptionValue& value);
std::string Jobs(Options& options, const OptionValue& value);
std::string Generate(Options& options, const OptionValue& value);
}  // namespace option_actions

// An option's row: its name, help and manual, what it does, and its rules, from which the
// parser's checks and their messages are made. An option whose name is a format's in
// kOutputFormats chooses that format: the formats are one choice.
struct OptionInfo {
    OptionId id;
    std::string_view name{};      // "--field"
    std::string_view argument{};  // "NAME"; empty for an option that takes none
    // --help's text, its lines as shown; empty when written from the field table.
    // "{range}" stands for the range as the message says it ("1 to 1024").
    std::string_view help{};
    // The manual's entry (roff), "{range}" as in help.
    std::string_view manual{};
    ApplyOption apply = nullptr;  // null: choosing its format is all it does
    OptionRange range{};
    // Given without this one: "<name><needs_joint><its name>" ("--jobs is for
    // --find-guids").
    std::optional<OptionId> needs{};
    std::string_view needs_joint{};
    // Given with one of these: "<name> and <its name> cannot be combined".
    OptionSet excludes = 0;
    bool takes_ids = true;  // false: "<name> takes no ids"
    // It acts at once and alone (--help): the rest of the command line is not read.
    bool alone = false;
    std::string_view short_name{};  // "-h"
    ValueCompletion completes = ValueCompletion::None;
};

inline constexpr std::array<OptionInfo, 15> kOptions{{
    {.id = OptionId::Json,
     .name = InfoOf(OutputFormat::Json).option,
     .help = "one JSON object per id, one per line\n(the default when reading standard input)",
     .manual = "one JSON object per id, one per line (the default when reading standard "
               "input); the SteamID64 is a string, past the integers JSON readers keep exact"},
    {.id = OptionId::Csv,
     .name = InfoOf(OutputFormat::Csv).option,
     .help = "a header row, then one CSV row per id or line (RFC\n"
             "4180, CRLF line ends), as vessmark-id.html writes it;\n"
             "a cell that starts with = + - or @ is written as text\n"
             "('=...), so that a spreadsheet does not run it",
     .manual = "a header row, then one CSV row per id or input line, with CR LF line ends: "
               "byte for byte what vessmark-id.html's CSV holds; a cell that a spreadsheet "
               "would run as a formula is written as text (see\n.BR CSV );\nwith\n"
               ".BR \\-\\-local ,\none row per account, its fields after its forms"},
    {.id = OptionId::Field,
     .name = InfoOf(OutputFormat::Field).option,
     .argument = "NAME",
     .manual = "only that value, one line per id; \\fIname\\fR is one of the\n.BR FIELDS ;\n"
               "a line whose kind has no such form is rejected",
     .apply = option_actions::Field,
     .completes = ValueCompletion::FieldName},
    {.id = OptionId::Steam2Prefix,
     .name = "--steam2-prefix",
     .argument = "N",
     .help = "write Steam2 text as STEAM_N:Y:Z, N {range} (default 0)",
     .manual = "write a public id's Steam2 text as STEAM_\\fIn\\fR:Y:Z, \\fIn\\fR {range} "
               "(default 0); another universe's X is its number",
     .apply = option_actions::Steam2Prefix,
     .range = {0, 1}},
    {.id = OptionId::Active,
     .name = "--active",
     .help = "convert the account signed in to Steam on this computer\n"
             "(on Linux, as Steam's registry.vdf says)",
     .manual = "convert the account signed in to Steam on this computer",
     .apply = option_actions::Set<&Options::active>,
     .excludes = Bits({OptionId::Local}),
     .takes_ids = false},
    {.id = OptionId::Resolve,
     .name = "--resolve",
     .help = "look profile names up on steamcommunity.com, over HTTPS,\n"
             "each name once per run; without --resolve nothing is\n"
             "ever sent anywhere",
     .manual = "look profile names up on steamcommunity.com over HTTPS, each name once per "
               "run; without it a profile name is rejected and nothing is sent anywhere",
     .apply = option_actions::Set<&Options::resolve>},
    {.id = OptionId::Timeout,
     .name = "--timeout",
     .argument = "SECONDS",
     .help = "the longest one look-up may take, {range} (default 10)",
     .manual = "with\n.BR \\-\\-resolve :\nthe longest one look-up may take, {range} "
               "(default 10)",
     .apply = option_actions::Timeout,
     .range = {1, 600, "seconds"},
     .needs = OptionId::Resolve,
     .needs_joint = " is for "},
    {.id = OptionId::Local,
     .name = "--local",
     .help = "every account that has signed in to Steam on this\n"
             "computer, the most recent first, from Steam's\n"
             "config/loginusers.vdf, with its persona (public name),\n"
             "most_recent (true for the account Steam signed in\n"
             "last) and last_login (ISO 8601, UTC): fields that\n"
             "--field takes too; names show as typed, but controls,\n"
             "direction overrides and line separators as escapes\n"
             "(\\e, \\x07, \\u202e) and a backslash doubled (\\\\)",
     .manual = "every account that has signed in to Steam on this computer, the most "
               "recent first",
     .apply = option_actions::Set<&Options::local>,
     .excludes = Bits({OptionId::Resolve}),
     .takes_ids = false},
    {.id = OptionId::SteamDir,
     .name = "--steam-dir",
     .argument = "DIR",
     .help = "with --local: Steam's folder is DIR, instead of the\n"
             "one in the registry (Windows) or the first of the\n"
             "usual places (Linux: ~/.steam/steam,\n"
             "~/.local/share/Steam, then Flatpak's and Snap's)",
     .manual = "with\n.BR \\-\\-local :\nSteam's folder is \\fIdir\\fR, on either system, "
               "instead of the one\n.B FILES\nnames",
     .apply = option_actions::SteamDir,
     .needs = OptionId::Local,
     .needs_joint = " goes with ",
     .completes = ValueCompletion::Directory},
    {.id = OptionId::ShowLogin,
     .name = "--show-login",
     .help = "with --local: the login name (AccountName) as well, as\n"
             "login; it is half of what signs in to the account",
     .manual = "with\n.BR \\-\\-local :\nthe login name (AccountName) as well, as\n"
               ".BR login ;\n.B \\-\\-field login\nneeds it",
     .apply = option_actions::Set<&Options::show_login>,
     .needs = OptionId::Local,
     .needs_joint = " goes with "},
    {.id = OptionId::FindGuids,
     .name = "--find-guids",
     .help = "find the account behind each GUID (32 hex digits, as\n"
             "ID or line) or DayZ id (44 characters of Base64) and\n"
             "convert it as its SteamID64: every public individual\n"
             "account (universe public, type individual, desktop\n"
             "instance: the ids whose GUID the window shows) is\n"
             "hashed, 2^32 of them, in one pass for all of them;\n"
             "another kind of id's GUID or DayZ id is not found.\n"
             "Seconds to minutes, a progress line on a terminal;\n"
             "Ctrl-C stops it (exit status 130)",
     .manual = "find the account behind each GUID (32 hex digits in either case, given as an "
               "\\fIid\\fR or a line) or DayZ id (44 characters of Base64 ending in =, or the 43 "
               "before it, in the URL-safe alphabet or with + and /) and write it as its 64-bit "
               "id would be written, in the input's order: every public individual account "
               "(universe public, type individual, desktop instance: the ids whose GUID the "
               "Vessmark window shows) is hashed, all 2^32 of them, in one pass for all the "
               "GUIDs and DayZ ids given. The GUID or DayZ id of any other kind of id is not "
               "found, and one that no public account has is rejected. The search takes seconds to "
               "minutes, with a progress line on "
               "standard error when that is a terminal; Ctrl-C stops it with exit status 130, "
               "and nothing of the batch is written. Without this option a GUID is rejected, "
               "with how long the search would take.",
     .apply = option_actions::Set<&Options::find_guids>,
     .excludes = Bits({OptionId::Local, OptionId::Active})},
    {.id = OptionId::Jobs,
     .name = "--jobs",
     .argument = "N",
     .help = "with --find-guids: search in N threads, {range}\n"
             "(default: one for every processor this process may use)",
     .manual = "with\n.BR \\-\\-find\\-guids :\nsearch in \\fIn\\fR threads, {range} (default: "
               "one for every processor this process may use)",
     .apply = option_actions::Jobs,
     .range = {1, 1024},
     .needs = OptionId::FindGuids,
     .needs_joint = " is for "},
    {.id = OptionId::Generate,
     .name = "--generate",
     .argument = "KIND",
     .help = "write the man page or a shell's completions (KIND:\n"
             "man, complete-bash, complete-zsh, complete-fish or\n"
             "complete-powershell) and exit",
     .manual = "write this manual (\\fIkind\\fR man, in roff) or a shell's completions "
               "(complete\\-bash, complete\\-zsh, complete\\-fish or complete\\-powershell) to "
               "standard output and exit; the packages install them, made so",
     .apply = option_actions::Generate,
     .alone = true,
     .completes = ValueCompletion::GenerateKind},
    {.id = OptionId::Help,
     .name = "--help",
     .help = "show this help and exit",
     .manual = "show the help and exit",
     .apply = option_actions::Set<&Options::help>,
     .alone = true,
     .short_name = "-h"},
    {.id = OptionId::Version,
     .name = "--version",
     .help = "show the version, the commit it was built from and that\n"
             "commit's date, and exit",
     .manual = "show the version, the commit it was built from (its short hash) and that "
               "commit's date, and exit",
     .apply = option_actions::Set<&Options::version>,
     .alone = true},
}};

// An option's format, when its name is a format's.
constexpr std::optional<OutputFormat> FormatOf(const OptionInfo& option) {
    for (const OutputFormatInfo& info : kOutputFormats) {
        if (!info.option.empty() && info.option == option.name) return info.format;
    }
    return std::nullopt;
}

static_assert([] {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const OptionInfo& option = kOptions[i];
        if (static_cast<std::size_t>(option.id) != i) return false;
        // A number is given as the option's argument; a rule names another option.
        if (option.range.max != 0 && option.argument.empty()) return false;
        if (option.needs.has_value() == option.needs_joint.empty()) return false;
        if ((option.excludes & Bit(option.id)) != 0) return false;
        // Every option is in the manual (and does something: a test holds that, as
        // compilers cannot compare a function's address here).
        if (option.manual.empty()) return false;
    }
    // Every format that has an option has its row.
    for (const OutputFormatInfo& info : kOutputFormats) {
        if (info.option.empty()) continue;
        bool found = false;
        for (const OptionInfo& option : kOptions) found = found || option.name == info.option;
        if (!found) return false;
    }
    return kOptions.size() <= 32;  // OptionSet's bits
}());

inline constexpr const OptionInfo& OptionOf(OptionId id) {
    return kOptions[static_cast<std::size_t>(id)];
}

struct ParsedOptions {
    Options options;
    // The problem with the command line, when there is one.
    std::string usage_problem;
    // A problem of the environment: said without the pointer to --help.
    std::string environment_problem;
};

// args excludes the program name. community_url is VESSMARK_COMMUNITY_URL's value.
ParsedOptions ParseOptions(std::span<const std::string_view> args,
                           const std::optional<std::string>& community_url);

// "account, id64, ..., instance (with --local also persona, ...)", for messages.
std::string FieldNameList();

// "1 to 1024", "0 or 1": a range as --help and the messages say it.
std::string RangeText(const OptionRange& range);

// text with "{range}" replaced by the option's range.
std::string WithRange(std::string_view text, const OptionRange& range);

// --help's whole text.
std::string HelpText();

}  // namespace vessmark
