#include "idtool/cli.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "convert/fields.h"
#include "convert/input_lines.h"
#include "convert/line_converter.h"
#include "convert/read_id.h"
#include "convert/text.h"
#include "idtool/vanity.h"
#include "idtool/version.h"

namespace vessmark {

namespace {

constexpr std::string_view kHelp =
    R"(Usage: vessmark-id [OPTION]... [ID]...
       vessmark-id --active [OPTION]...
       vessmark-id --local [--steam-dir DIR] [--show-login] [OPTION]...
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
  https://steamcommunity.com/id/NAME
                                 a profile's chosen name, with --resolve only;
                                 also written as the other addresses, or id/NAME
Letters may be in either case. Standard input may be UTF-8 (with or without its
byte-order mark) or UTF-16 with its mark.

Options:
  --json               one JSON object per id, one per line
                       (the default when reading standard input)
  --field NAME         only that value, one line per id; NAME is one of
                       account, id64, guid, steamid, profile, steam2, steam3,
                       invite, friend, group, type, universe, instance; a line
                       whose kind has no such form is rejected (a group has
                       no steam2: only individuals have guid, steamid,
                       profile, steam2, invite and friend; only groups group)
  --steam2-prefix N    write Steam2 text as STEAM_N:Y:Z, N 0 (default) or 1
  --active             convert the account signed in to Steam on this computer
                       (on Linux, as Steam's registry.vdf says)
  --resolve            look profile names up on steamcommunity.com, over HTTPS,
                       each name once per run; without --resolve nothing is
                       ever sent anywhere
  --timeout SECONDS    the longest one look-up may take, 1 to 600 (default 10)
  --local              every account that has signed in to Steam on this
                       computer, the most recent first, from Steam's
                       config/loginusers.vdf, with its persona (public name),
                       most_recent (true for the account Steam signed in
                       last) and last_login (ISO 8601, UTC): fields that
                       --field takes too
  --steam-dir DIR      with --local: Steam's folder is DIR, instead of the
                       one in the registry (Windows) or the first of the
                       usual places (Linux: ~/.steam/steam,
                       ~/.local/share/Steam, then Flatpak's and Snap's)
  --show-login         with --local: the login name (AccountName) as well, as
                       login; it is half of what signs in to the account
  --help               show this help and exit
  --version            show the version and exit

Exit status:
  0  every id was converted
  1  some input was rejected or not resolved, Steam's files gave no account,
     or an entry of theirs was skipped (each is reported on standard error)
  2  usage error
  3  standard input could not be read or the output could not be written
)";

// What --local writes beside an account's id forms.
enum class AccountField { Persona, MostRecent, LastLogin, Login };

struct AccountFieldName {
    std::string_view name;
    AccountField field;
};

// The names --field takes with --local and the JSON keys, in the order JSON lists them.
constexpr std::array<AccountFieldName, 4> kAccountFieldNames{{
    {"persona", AccountField::Persona},
    {"most_recent", AccountField::MostRecent},
    {"last_login", AccountField::LastLogin},
    {"login", AccountField::Login},
}};

// Persona and login names are at most 32 characters in Steam; the limit only keeps a
// forged file's name from flooding the terminal.
constexpr std::size_t kNameLimit = 128;

struct Options {
    OutputFormat format = OutputFormat::Table;
    IdField field = IdField::Guid;
    std::optional<AccountField> account_field;  // a --local field, in place of field
    FormatOptions format_options;
    bool active = false;
    bool resolve = false;
    std::chrono::seconds timeout = kDefaultResolveTimeout;
    bool local = false;
    bool show_login = false;
    std::string_view steam_dir;  // empty: where the platform's Steam keeps it
    bool reads_input = false;    // no ids, or "-" among them
    bool help = false;
    bool version = false;
    std::vector<std::string_view> ids;
};

std::string FieldNameList() {
    std::string names;
    for (const IdFieldInfo& info : kIdFields) {
        if (!names.empty()) names.append(", ");
        names.append(info.name);
    }
    names.append(" (with --local also ");
    for (const AccountFieldName& entry : kAccountFieldNames) {
        names.append(entry.name).append(entry.field == AccountField::Login ? ")" : ", ");
    }
    return names;
}

// Accepts "--name value" and "--name=value". Returns false when args[i] is not the option.
bool TakeValue(std::span<const std::string_view> args, std::size_t& i, std::string_view name,
               std::string_view& value, bool& missing) {
    const std::string_view arg = args[i];
    if (arg == name) {
        missing = i + 1 >= args.size();
        if (!missing) value = args[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        missing = false;
        return true;
    }
    return false;
}

std::optional<std::chrono::seconds> TimeoutSeconds(std::string_view text) {
    constexpr int kMaxTimeout = 600;
    if (text.empty() || text.size() > 3) return std::nullopt;
    int seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds < 1 || seconds > kMaxTimeout) return std::nullopt;
    return std::chrono::seconds(seconds);
}

// The problem with the command line, or an empty text when there is none.
std::string ParseArguments(std::span<const std::string_view> args, Options& options) {
    bool json = false;
    bool field = false;
    std::string_view field_name;
    bool only_ids = false;
    bool timeout = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        bool missing = false;
        if (only_ids || arg.empty() || arg.front() != '-' || arg == "-") {
            options.ids.push_back(arg);
        } else if (arg == "--") {
            only_ids = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
            return {};
        } else if (arg == "--version") {
            options.version = true;
            return {};
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--active") {
            options.active = true;
        } else if (arg == "--resolve") {
            options.resolve = true;
        } else if (TakeValue(args, i, "--timeout", value, missing)) {
            const auto seconds = missing ? std::nullopt : TimeoutSeconds(value);
            if (!seconds) return "--timeout must be a whole number of seconds from 1 to 600";
            options.timeout = *seconds;
            timeout = true;
        } else if (arg == "--local") {
            options.local = true;
        } else if (arg == "--show-login") {
            options.show_login = true;
        } else if (TakeValue(args, i, "--steam-dir", value, missing)) {
            if (missing || value.empty()) return "--steam-dir needs a folder";
            options.steam_dir = value;
        } else if (TakeValue(args, i, "--field", value, missing)) {
            if (missing) return "--field needs a name: " + FieldNameList();
            field_name = value;
            const auto account_field =
                std::find_if(kAccountFieldNames.begin(), kAccountFieldNames.end(),
                             [&](const AccountFieldName& entry) { return entry.name == value; });
            if (account_field != kAccountFieldNames.end()) {
                options.account_field = account_field->field;
            } else if (const auto named = IdFieldByName(value)) {
                options.field = *named;
                options.account_field.reset();
            } else {
                std::string problem = "unknown field '";
                AppendTerminalSafe(problem, value);
                return problem + "'; expected one of " + FieldNameList();
            }
            field = true;
        } else if (TakeValue(args, i, "--steam2-prefix", value, missing)) {
            if (missing || (value != "0" && value != "1")) return "--steam2-prefix must be 0 or 1";
            options.format_options.steam2_prefix = value == "1" ? 1 : 0;
        } else {
            std::string problem = "unknown option '";
            AppendTerminalSafe(problem, arg);
            return problem + "'";
        }
    }
    if (json && field) return "--json and --field cannot be combined";
    if (timeout && !options.resolve) return "--timeout is for --resolve";
    if (options.active && options.local) return "--active and --local cannot be combined";
    if (options.active && !options.ids.empty()) return "--active takes no ids";
    if (options.local && !options.ids.empty()) return "--local takes no ids";
    if (options.local && options.resolve) return "--local and --resolve cannot be combined";
    // Every account Steam lists is an individual's, so a group column would be all blanks.
    if (options.local && field && !options.account_field && options.field == IdField::Group) {
        return "--field group is not a form of the individual accounts --local lists";
    }
    if (!options.local) {
        if (!options.steam_dir.empty()) return "--steam-dir goes with --local";
        if (options.show_login) return "--show-login goes with --local";
        if (options.account_field) {
            return "--field " + std::string(field_name) + " goes with --local";
        }
    }
    if (options.account_field == AccountField::Login && !options.show_login) {
        return "--field login needs --show-login";
    }
    options.reads_input = !options.active && !options.local &&
                          (options.ids.empty() || std::find(options.ids.begin(), options.ids.end(),
                                                            "-") != options.ids.end());
    if (json) options.format = OutputFormat::Json;
    if (field) options.format = OutputFormat::Field;
    // A table per line would break the one-line-per-input rule, so a batch is JSON.
    if (options.reads_input && !field) options.format = OutputFormat::Json;
    return {};
}

constexpr std::string_view kTerminalHint =
#ifdef _WIN32
    "vessmark-id: type ids, one per line; end with Ctrl-Z then Enter\n";
#else
    "vessmark-id: type ids, one per line; end with Ctrl-D\n";
#endif

// Reads and writes of 64 KiB already cost little beside the conversion, and small
// buffers keep the program's memory small and flat.
constexpr std::size_t kReadSize = std::size_t{1} << 16;
constexpr std::size_t kFlushSize = std::size_t{1} << 16;

// Turns ids and lines into output lines and messages, looking profile names up when
// --resolve asks for it. Nothing is allocated per line unless the line is rejected.
class Converter {
  public:
    // resolver is null without --resolve: then no name is ever looked up.
    Converter(const Options& options, const IdToolIo& io, ProfileNameResolver* resolver)
        : line_({options.format, options.field, options.format_options}),
          io_(io),
          resolver_(resolver) {
        out_.reserve(kFlushSize + 1024);
    }

    // One line of a batch; an empty line and a comment give an empty output line.
    void Line(std::string_view line) {
        ++line_number_;
        Finish(line_.Line(line, out_), line_number_);
    }

    // A line of which only the first kMaxLine bytes were kept.
    void OverlongLine(std::string_view head) {
        ++line_number_;
        Finish(line_.OverlongLine(head, out_), line_number_);
    }

    // An id given as an argument.
    void Argument(std::string_view arg) { Finish(line_.Argument(arg, out_), 0); }

    void Flush() {
        if (out_.empty()) return;
        io_.write_output(out_);
        out_.clear();
    }

    bool rejected() const { return rejected_; }

  private:
    void Finish(LineResult result, std::uint64_t line_number) {
        if (result.kind == LineKind::ProfileName) {
            result = Resolve(result);
        } else if (result.kind == LineKind::Guid) {
            result = line_.Reject(result.text, result.verdict, result.reason, out_);
        }
        if (result.rejected()) {
            rejected_ = true;
            message_.assign(kIdToolName).append(": ");
            AppendRejectionMessage(message_, line_number, result);
            io_.write_error(message_);
        }
        if (out_.size() >= kFlushSize) Flush();
    }

    LineResult Resolve(const LineResult& line) {
        if (!resolver_) return line_.Reject(line.text, kNotAnId, kProfileNameNeedsResolve, out_);
        const Resolution& found = resolver_->Resolve(line.profile_name);
        if (!found.ok()) return line_.Reject(line.text, kUnresolved, found.problem, out_);
        const ParsedId parsed = ParseSteamId(std::to_string(found.steam_id64));
        if (!parsed.ok()) return line_.Reject(line.text, kUnresolved, parsed.reason, out_);
        return line_.Found(line.text, parsed.id, out_);
    }

    LineConverter line_;
    const IdToolIo& io_;
    ProfileNameResolver* resolver_;
    std::string out_;
    std::string message_;
    std::uint64_t line_number_ = 0;
    bool rejected_ = false;
};

// The batch loop: big reads, cut into lines as they come, output gathered in one buffer.
void ConvertInputLines(Converter& converter, const IdToolIo& io) {
    InputLines lines([&converter](std::string_view line, bool overlong) {
        if (overlong) {
            converter.OverlongLine(line);
        } else {
            converter.Line(line);
        }
    });
    std::vector<char> buffer(kReadSize);
    for (;;) {
        // Whoever types the lines sees each answer before typing the next.
        converter.Flush();
        const std::size_t count = io.read_input(buffer);
        if (count == 0) break;
        lines.Feed({buffer.data(), count});
    }
    lines.Finish();
    converter.Flush();
}

// A message about Steam's files names a path, and a path can hold anything: one with a
// control or invisible character is written escaped, any other as it is, so that
// Windows paths keep their single backslashes.
void AppendPathMessage(std::string& out, std::string_view message) {
    std::string escaped;
    AppendTerminalSafe(escaped, message, 0);
    // Every other escape makes the text longer than doubling its backslashes does.
    const auto backslashes =
        static_cast<std::size_t>(std::count(message.begin(), message.end(), '\\'));
    out.append(escaped.size() == message.size() + backslashes ? message : escaped);
}

// The signed-in account converted as if it were an argument, or why there is none.
std::string ConvertActiveUser(const IdToolIo& io, Converter& converter) {
    ActiveUserValue value;
    try {
        value = io.read_active_user();
    } catch (const ESteamFileError& error) {
        std::string problem;
        AppendPathMessage(problem, error.what());
        return problem;
    }
    switch (value.found) {
        case ActiveUserValue::Found::Nothing:
            return "Steam is not installed or nobody has signed in: no ActiveUser under "
                   "HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess";
        case ActiveUserValue::Found::OtherType:
            return "ActiveUser under HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess is not "
                   "the number Steam writes there (a REG_DWORD)";
        case ActiveUserValue::Found::Account:
            break;
    }
    if (value.account == 0) return "Steam is not running, or nobody is signed in";
    converter.Argument(std::to_string(value.account));
    return {};
}

// "2025-12-15T10:00:00Z" for seconds since 1970.
void AppendIsoUtc(std::string& out, std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    out.append(text);
}

// One --local field of an account, on one line: names escaped as for any terminal.
void AppendAccountField(std::string& out, AccountField field, const LocalAccount& account) {
    switch (field) {
        case AccountField::Persona:
            AppendTerminalSafe(out, account.persona, kNameLimit);
            break;
        case AccountField::Login:
            AppendTerminalSafe(out, account.login, kNameLimit);
            break;
        case AccountField::MostRecent:
            out.append(account.most_recent ? "true" : "false");
            break;
        case AccountField::LastLogin:
            if (account.last_login) AppendIsoUtc(out, *account.last_login);
            break;
    }
}

void AppendAccountTable(std::string& out, const LocalAccount& account, const Options& options) {
    const auto row = [&](std::string_view caption) -> std::string& {
        return out.append(caption).append(kCaptionWidth - caption.size(), ' ');
    };
    AppendTerminalSafe(row("Persona:"), account.persona, kNameLimit);
    out.push_back('\n');
    if (options.show_login) {
        AppendTerminalSafe(row("Login:"), account.login, kNameLimit);
        out.push_back('\n');
    }
    row("Most recent:").append(account.most_recent ? "yes" : "no").push_back('\n');
    if (account.last_login) {
        AppendIsoUtc(row("Last login:"), *account.last_login);
    } else {
        row("Last login:").append("unknown");
    }
    out.push_back('\n');
    AppendTable(out, SteamIdParts::Individual(account.account), options.format_options);
}

void AppendAccountJson(std::string& out, const LocalAccount& account, const Options& options) {
    // The id forms' leading comma opens the object instead.
    const std::size_t open = out.size();
    AppendJsonIdFields(out, SteamIdParts::Individual(account.account), options.format_options);
    out[open] = '{';
    out.append(",\"persona\":");
    AppendJsonString(out, account.persona);
    out.append(",\"most_recent\":").append(account.most_recent ? "true" : "false");
    out.append(",\"last_login\":");
    if (account.last_login) {
        out.push_back('"');
        AppendIsoUtc(out, *account.last_login);
        out.push_back('"');
    } else {
        out.append("null");
    }
    if (options.show_login) {
        out.append(",\"login\":");
        AppendJsonString(out, account.login);
    }
    out.push_back('}');
}

int ListLocalAccounts(const Options& options, const IdToolIo& io) {
    const std::string prefix = std::string(kIdToolName) + ": ";
    LocalAccounts local;
    try {
        local = io.read_local_accounts(options.steam_dir);
    } catch (const ESteamFileError& error) {
        std::string message = prefix;
        AppendPathMessage(message, error.what());
        io.write_error(message + "\n");
        return kExitRejected;
    }
    for (const SkippedAccount& skipped : local.skipped) {
        std::string message = prefix;
        AppendPathMessage(message, local.file);
        message.append(":").append(std::to_string(skipped.line)).append(": '");
        AppendTerminalSafe(message, skipped.key);
        io.write_error(message + "' is not the SteamID64 of an individual account; skipped\n");
    }
    if (local.accounts.empty()) {
        std::string message = prefix;
        AppendPathMessage(message, local.file);
        io.write_error(message + ": no account has signed in on this computer\n");
    }
    std::string out;
    for (const LocalAccount& account : local.accounts) {
        switch (options.format) {
            case OutputFormat::Table:
                if (&account != &local.accounts.front()) out.push_back('\n');
                AppendAccountTable(out, account, options);
                break;
            case OutputFormat::Json:
                AppendAccountJson(out, account, options);
                out.push_back('\n');
                break;
            case OutputFormat::Csv:  // not a format of vessmark-id
                break;
            case OutputFormat::Field:
                if (options.account_field) {
                    AppendAccountField(out, *options.account_field, account);
                } else {
                    AppendField(out, options.field, SteamIdParts::Individual(account.account),
                                options.format_options);
                }
                out.push_back('\n');
                break;
        }
    }
    io.write_output(out);
    // No account at all is an answer a script must be able to tell from a list.
    return local.skipped.empty() && !local.accounts.empty() ? kExitConverted : kExitRejected;
}

}  // namespace

int RunIdTool(std::span<const std::string_view> args, const IdToolIo& io) {
    Options options;
    const std::string problem = ParseArguments(args, options);
    if (!problem.empty()) {
        io.write_error(std::string(kIdToolName) + ": " + problem + "\nTry '" +
                       std::string(kIdToolName) + " --help' for more information.\n");
        return kExitUsage;
    }
    if (options.help) {
        io.write_output(kHelp);
        return kExitConverted;
    }
    if (options.version) {
        io.write_output(std::string(kIdToolName) + " " + std::string(kIdToolVersion) + "\n");
        return kExitConverted;
    }
    std::optional<ProfileNameResolver> resolver;
    if (options.resolve) {
        std::string origin(kCommunityOrigin);
        if (io.community_url) {
            const auto loopback = LoopbackOrigin(*io.community_url);
            if (!loopback) {
                io.write_error(std::string(kIdToolName) +
                               ": VESSMARK_COMMUNITY_URL may only name a test server on this "
                               "computer: http://127.0.0.1:PORT or http://[::1]:PORT\n");
                return kExitUsage;
            }
            origin = *loopback;
        }
        if (!io.http_get) {
            io.write_error(std::string(kIdToolName) + ": --resolve has no network here\n");
            return kExitUsage;
        }
        resolver.emplace(std::move(origin), io.http_get, options.timeout);
    }
    Converter converter(options, io, resolver ? &*resolver : nullptr);
    try {
        if (options.local) return ListLocalAccounts(options, io);
        if (options.active) {
            const std::string problem = ConvertActiveUser(io, converter);
            if (!problem.empty()) {
                io.write_error(std::string(kIdToolName) + ": " + problem + "\n");
                return kExitRejected;
            }
        } else {
            if (options.reads_input && io.input_is_terminal) io.write_error(kTerminalHint);
            if (options.ids.empty()) {
                ConvertInputLines(converter, io);
            }
            for (const std::string_view id : options.ids) {
                if (id == "-") {
                    converter.Flush();
                    ConvertInputLines(converter, io);
                } else {
                    converter.Argument(id);
                }
            }
        }
        converter.Flush();
    } catch (const StreamError& error) {
        io.write_error(std::string(kIdToolName) + ": " + error.what() + "\n");
        return kExitStreamFailed;
    }
    return converter.rejected() ? kExitRejected : kExitConverted;
}

}  // namespace vessmark
