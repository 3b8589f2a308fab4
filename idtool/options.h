#pragma once
// vessmark-id's command line: ONE table of options (name, argument, help), parsed once
// into Options with every choice that follows from them worked out there; --help is
// written from the same table and from convert/'s table of fields.

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/fields.h"
#include "convert/line_converter.h"
#include "idtool/profile_names.h"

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

struct OptionInfo {
    OptionId id;
    std::string_view name;      // "--field"
    std::string_view argument;  // "NAME"; empty for an option that takes none
    // --help's text, its lines as shown; empty when written from the field table.
    std::string_view help;
};

inline constexpr std::array<OptionInfo, 13> kOptions{{
    {OptionId::Json,
     "--json",
     {},
     "one JSON object per id, one per line\n(the default when reading standard input)"},
    {OptionId::Field, "--field", "NAME", {}},
    {OptionId::Steam2Prefix, "--steam2-prefix", "N",
     "write Steam2 text as STEAM_N:Y:Z, N 0 (default) or 1"},
    {OptionId::Active,
     "--active",
     {},
     "convert the account signed in to Steam on this computer\n"
     "(on Linux, as Steam's registry.vdf says)"},
    {OptionId::Resolve,
     "--resolve",
     {},
     "look profile names up on steamcommunity.com, over HTTPS,\n"
     "each name once per run; without --resolve nothing is\n"
     "ever sent anywhere"},
    {OptionId::Timeout, "--timeout", "SECONDS",
     "the longest one look-up may take, 1 to 600 (default 10)"},
    {OptionId::Local,
     "--local",
     {},
     "every account that has signed in to Steam on this\n"
     "computer, the most recent first, from Steam's\n"
     "config/loginusers.vdf, with its persona (public name),\n"
     "most_recent (true for the account Steam signed in\n"
     "last) and last_login (ISO 8601, UTC): fields that\n"
     "--field takes too; names show as typed, but controls,\n"
     "direction overrides and line separators as escapes\n"
     "(\\e, \\x07, \\u202e) and a backslash doubled (\\\\)"},
    {OptionId::SteamDir, "--steam-dir", "DIR",
     "with --local: Steam's folder is DIR, instead of the\n"
     "one in the registry (Windows) or the first of the\n"
     "usual places (Linux: ~/.steam/steam,\n"
     "~/.local/share/Steam, then Flatpak's and Snap's)"},
    {OptionId::ShowLogin,
     "--show-login",
     {},
     "with --local: the login name (AccountName) as well, as\n"
     "login; it is half of what signs in to the account"},
    {OptionId::FindGuids,
     "--find-guids",
     {},
     "find the account behind each GUID (32 hex digits, as\n"
     "ID or line) and convert it as its SteamID64: every\n"
     "public individual account (universe public, type\n"
     "individual, desktop instance: the ids whose GUID the\n"
     "window shows) is hashed, 2^32 of them, in one pass for\n"
     "all the GUIDs; another kind of id's GUID is not found.\n"
     "Seconds to minutes, a progress line on a terminal;\n"
     "Ctrl-C stops it (exit status 130)"},
    {OptionId::Jobs, "--jobs", "N",
     "with --find-guids: search in N threads, 1 to 1024\n"
     "(default: one for every processor this process may use)"},
    {OptionId::Help, "--help", {}, "show this help and exit"},
    {OptionId::Version, "--version", {}, "show the version and exit"},
}};

static_assert([] {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (static_cast<std::size_t>(kOptions[i].id) != i) return false;
    }
    return true;
}());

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

// --help's whole text.
std::string HelpText();

}  // namespace vessmark
