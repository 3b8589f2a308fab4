#pragma once
// vessmark-id's command line: ONE table of options (name, argument, help, and the rules:
// a number's range, the option it needs, those it excludes), parsed once into Options
// with every choice that follows from them worked out there. The parser's checks and
// their messages, and --help, ranges included, are written from the same table (and from
// convert/'s tables of fields and formats), so a rule is stated once.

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

struct AccountFieldName {
    std::string_view name;
    AccountField field;
};

// The names --field takes with --local and the JSON keys, in the order JSON lists them.
inline constexpr std::array<AccountFieldName, 4> kAccountFieldNames{{
    {"persona", AccountField::Persona},
    {"most_recent", AccountField::MostRecent},
    {"last_login", AccountField::LastLogin},
    {"login", AccountField::Login},
}};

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
    Help,
    Version,
};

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

// An option's row: its name and help, and its rules, from which the parser's checks and
// their messages are made.
struct OptionInfo {
    OptionId id;
    std::string_view name{};      // "--field"
    std::string_view argument{};  // "NAME"; empty for an option that takes none
    // --help's text, its lines as shown; empty when written from the field table.
    // "{range}" stands for the range as the message says it ("1 to 1024").
    std::string_view help{};
    OptionRange range{};
    // Given without this one: "<name><needs_joint><its name>" ("--jobs is for
    // --find-guids").
    std::optional<OptionId> needs{};
    std::string_view needs_joint{};
    // Given with one of these: "<name> and <its name> cannot be combined".
    OptionSet excludes = 0;
    bool takes_ids = true;  // false: "<name> takes no ids"
};

inline constexpr std::array<OptionInfo, 14> kOptions{{
    {.id = OptionId::Json,
     .name = InfoOf(OutputFormat::Json).option,
     .help = "one JSON object per id, one per line\n(the default when reading standard input)",
     .excludes = Bits({OptionId::Field})},
    {.id = OptionId::Csv,
     .name = InfoOf(OutputFormat::Csv).option,
     .help = "a header row, then one CSV row per id or line (RFC\n"
             "4180, CRLF line ends), as vessmark-id.html writes it;\n"
             "a cell that starts with = + - or @ is written as text\n"
             "('=...), so that a spreadsheet does not run it",
     .excludes = Bits({OptionId::Json, OptionId::Field, OptionId::Local})},
    {.id = OptionId::Field, .name = InfoOf(OutputFormat::Field).option, .argument = "NAME"},
    {.id = OptionId::Steam2Prefix,
     .name = "--steam2-prefix",
     .argument = "N",
     .help = "write Steam2 text as STEAM_N:Y:Z, N {range} (default 0)",
     .range = {0, 1}},
    {.id = OptionId::Active,
     .name = "--active",
     .help = "convert the account signed in to Steam on this computer\n"
             "(on Linux, as Steam's registry.vdf says)",
     .excludes = Bits({OptionId::Local}),
     .takes_ids = false},
    {.id = OptionId::Resolve,
     .name = "--resolve",
     .help = "look profile names up on steamcommunity.com, over HTTPS,\n"
             "each name once per run; without --resolve nothing is\n"
             "ever sent anywhere"},
    {.id = OptionId::Timeout,
     .name = "--timeout",
     .argument = "SECONDS",
     .help = "the longest one look-up may take, {range} (default 10)",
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
     .excludes = Bits({OptionId::Resolve}),
     .takes_ids = false},
    {.id = OptionId::SteamDir,
     .name = "--steam-dir",
     .argument = "DIR",
     .help = "with --local: Steam's folder is DIR, instead of the\n"
             "one in the registry (Windows) or the first of the\n"
             "usual places (Linux: ~/.steam/steam,\n"
             "~/.local/share/Steam, then Flatpak's and Snap's)",
     .needs = OptionId::Local,
     .needs_joint = " goes with "},
    {.id = OptionId::ShowLogin,
     .name = "--show-login",
     .help = "with --local: the login name (AccountName) as well, as\n"
             "login; it is half of what signs in to the account",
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
     .excludes = Bits({OptionId::Local, OptionId::Active})},
    {.id = OptionId::Jobs,
     .name = "--jobs",
     .argument = "N",
     .help = "with --find-guids: search in N threads, {range}\n"
             "(default: one for every processor this process may use)",
     .range = {1, 1024},
     .needs = OptionId::FindGuids,
     .needs_joint = " is for "},
    {.id = OptionId::Help, .name = "--help", .help = "show this help and exit"},
    {.id = OptionId::Version, .name = "--version", .help = "show the version and exit"},
}};

static_assert([] {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const OptionInfo& option = kOptions[i];
        if (static_cast<std::size_t>(option.id) != i) return false;
        // A number is given as the option's argument; a rule names another option.
        if (option.range.max != 0 && option.argument.empty()) return false;
        if (option.needs.has_value() == option.needs_joint.empty()) return false;
        if ((option.excludes & Bit(option.id)) != 0) return false;
    }
    return kOptions.size() <= 32;  // OptionSet's bits
}());

inline constexpr const OptionInfo& OptionOf(OptionId id) {
    return kOptions[static_cast<std::size_t>(id)];
}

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
    bool help = false;
    bool version = false;
    // The ids in their order, "-" for standard input: just "-" when none is given.
    std::vector<std::string_view> ids;
    bool reads_input = false;  // "-" among ids
};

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

// --help's whole text.
std::string HelpText();

}  // namespace vessmark
