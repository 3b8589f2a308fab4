#include "idtool/cli.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/exception.h"
#include "idtool/steamid.h"
#include "idtool/version.h"

namespace vessmark {

namespace {

constexpr std::string_view kHelp =
    R"(Usage: vessmark-id [OPTION]... [ID]...
       vessmark-id --active [OPTION]...
Converts Steam account ids between their written forms, offline. With no ID,
converts each line of standard input into exactly one line of output, an empty
one for a line that is not an id, so the output stays aligned with the input.

An ID is one of:
  12229257                       account number, 1 to 4294967295
  76561197972494985              SteamID64
  STEAM_0:1:6114628              Steam2 text (STEAM_1:... too)
  1:6114628                      short Steam ID text, X:Y
  [U:1:12229257]                 Steam3 text, also [U:1:N:1]
  https://steamcommunity.com/profiles/76561197972494985
  qpn-pmn                        invite code, also https://s.team/p/qpn-pmn
                                 and https://steamcommunity.com/user/qpn-pmn
  ALQF4-BYCA                     friend code
Letters may be in either case. Vanity addresses (/id/name) are not accepted:
resolving them needs the network, which this program never uses.

Options:
  --json               one JSON object per id, one per line
                       (the default when reading standard input)
  --field NAME         only that value, one line per id; NAME is one of
                       account, id64, guid, steamid, profile, steam2, steam3,
                       invite, friend
  --steam2-prefix N    write Steam2 text as STEAM_N:Y:Z, N 0 (default) or 1
  --active             convert the account signed in to Steam on this computer
  --help               show this help and exit
  --version            show the version and exit

Exit status: 0 when every id was converted, 1 when any was rejected,
2 for a usage error.
)";

enum class OutputFormat { Table, Json, Field };

struct Options {
    OutputFormat format = OutputFormat::Table;
    IdField field = IdField::Guid;
    FormatOptions format_options;
    bool active = false;
    bool help = false;
    bool version = false;
    std::vector<std::string_view> ids;
};

struct TableRow {
    std::string_view caption;
    IdField field;
    std::string_view prefix;
};

// The window's four fields under its captions first, then the other forms.
constexpr std::array<TableRow, 10> kTable{{
    {"UIDx32", IdField::Account, {}},
    {"UIDx64", IdField::Id64, {}},
    {"GUID:", IdField::Guid, {}},
    {"Steam ID:", IdField::SteamId, {}},
    {"Profile:", IdField::Profile, {}},
    {"Steam2:", IdField::Steam2, {}},
    {"Steam3:", IdField::Steam3, {}},
    {"Invite code:", IdField::Invite, {}},
    {"Invite link:", IdField::Invite, kInviteLinkPrefix},
    {"Friend code:", IdField::FriendCode, {}},
}};

constexpr std::size_t kCaptionWidth =
    std::max_element(
        kTable.begin(), kTable.end(),
        [](const TableRow& a, const TableRow& b) { return a.caption.size() < b.caption.size(); })
        ->caption.size() +
    1;

void AppendTable(std::string& out, AccountNumber account, const FormatOptions& options) {
    for (const TableRow& row : kTable) {
        out.append(row.caption).append(kCaptionWidth - row.caption.size(), ' ').append(row.prefix);
        AppendField(out, row.field, account, options);
        out.push_back('\n');
    }
}

void AppendJson(std::string& out, AccountNumber account, const FormatOptions& options) {
    // Every value is ASCII without quotes or backslashes, so nothing needs escaping.
    // The SteamID64 stays a string: it is past the integers JSON readers keep exact.
    char separator = '{';
    for (const IdFieldName& entry : kIdFieldNames) {
        out.push_back(separator);
        separator = ',';
        out.append("\"").append(entry.name).append("\":");
        const bool quoted = entry.field != IdField::Account;
        if (quoted) out.push_back('"');
        AppendField(out, entry.field, account, options);
        if (quoted) out.push_back('"');
    }
    out.push_back('}');
}

// One id on one line (for JSON and single fields), without the line end.
void AppendLine(std::string& out, AccountNumber account, const Options& options) {
    if (options.format == OutputFormat::Field) {
        AppendField(out, options.field, account, options.format_options);
    } else {
        AppendJson(out, account, options.format_options);
    }
}

std::string FieldNameList() {
    std::string names;
    for (const IdFieldName& entry : kIdFieldNames) {
        if (!names.empty()) names.append(", ");
        names.append(entry.name);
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

// The problem with the command line, or an empty text when there is none.
std::string ParseArguments(std::span<const std::string_view> args, Options& options) {
    bool json = false;
    bool field = false;
    bool only_ids = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        bool missing = false;
        if (only_ids || arg.empty() || arg.front() != '-') {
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
        } else if (TakeValue(args, i, "--field", value, missing)) {
            if (missing) return "--field needs a name: " + FieldNameList();
            const auto named = IdFieldByName(value);
            if (!named) {
                return "unknown field '" + std::string(value) + "'; expected one of " +
                       FieldNameList();
            }
            options.field = *named;
            field = true;
        } else if (TakeValue(args, i, "--steam2-prefix", value, missing)) {
            if (missing || (value != "0" && value != "1")) return "--steam2-prefix must be 0 or 1";
            options.format_options.steam2_prefix = value == "1" ? 1 : 0;
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
    }
    if (json && field) return "--json and --field cannot be combined";
    if (options.active && !options.ids.empty()) return "--active takes no ids";
    if (json) options.format = OutputFormat::Json;
    if (field) options.format = OutputFormat::Field;
    return {};
}

void ReportRejected(std::string& message, std::uint64_t line_number, std::string_view input,
                    std::string_view reason) {
    message.assign(kIdToolName).append(": ");
    if (line_number != 0) message.append("line ").append(std::to_string(line_number)).append(": ");
    message.append("'").append(TrimSpace(input)).append("' is not a Steam account id: ");
    message.append(reason).append("\n");
}

// The batch hot loop: big reads, lines cut in place, output gathered in one buffer.
// Nothing is allocated per line unless the line is rejected.
int ConvertInputLines(const Options& options, const IdToolIo& io) {
    constexpr std::size_t kReadSize = std::size_t{1} << 20;
    constexpr std::size_t kFlushSize = std::size_t{1} << 20;

    std::vector<char> input(kReadSize);
    std::size_t begin = 0;  // first byte not yet converted
    std::size_t end = 0;    // end of the bytes read
    std::string out;
    out.reserve(kFlushSize + 1024);
    std::string message;
    std::uint64_t line_number = 0;
    bool rejected = false;

    const auto convert = [&](std::string_view line) {
        ++line_number;
        const ParsedId id = ParseSteamId(line);
        if (id.ok()) {
            AppendLine(out, id.account, options);
        } else {
            rejected = true;
            ReportRejected(message, line_number, line, id.reason);
            io.write_error(message);
        }
        out.push_back('\n');
        if (out.size() >= kFlushSize) {
            io.write_output(out);
            out.clear();
        }
    };

    for (;;) {
        while (const void* found = std::memchr(input.data() + begin, '\n', end - begin)) {
            const auto newline =
                static_cast<std::size_t>(static_cast<const char*>(found) - input.data());
            convert({input.data() + begin, newline - begin});
            begin = newline + 1;
        }
        // Keep the unfinished line; a line longer than the buffer makes it grow.
        std::memmove(input.data(), input.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        if (end == input.size()) input.resize(input.size() * 2);

        // Whoever types the lines sees each answer before typing the next.
        if (!out.empty()) {
            io.write_output(out);
            out.clear();
        }
        const std::size_t count = io.read_input({input.data() + end, input.size() - end});
        if (count == 0) break;
        end += count;
    }
    if (end != 0) convert({input.data(), end});  // a last line without its line end
    if (!out.empty()) io.write_output(out);
    return rejected ? kExitRejected : kExitConverted;
}

int ConvertArguments(const Options& options, const IdToolIo& io) {
    std::string out;
    std::string message;
    bool rejected = false;
    bool first_table = true;
    for (const std::string_view arg : options.ids) {
        const ParsedId id = ParseSteamId(arg);
        if (!id.ok()) {
            rejected = true;
            ReportRejected(message, 0, arg, id.reason);
            io.write_error(message);
            // Single-line formats keep one line per id, as for standard input.
            if (options.format != OutputFormat::Table) out.push_back('\n');
            continue;
        }
        if (options.format == OutputFormat::Table) {
            if (!first_table) out.push_back('\n');
            first_table = false;
            AppendTable(out, id.account, options.format_options);
        } else {
            AppendLine(out, id.account, options);
            out.push_back('\n');
        }
    }
    io.write_output(out);
    return rejected ? kExitRejected : kExitConverted;
}

int ConvertActiveUser(const Options& options, const IdToolIo& io) {
    const std::string prefix = std::string(kIdToolName) + ": ";
    if (!io.read_active_user) {
        io.write_error(prefix +
                       "--active reads the signed-in Steam account from the Windows registry, "
                       "which this platform does not have\n");
        return kExitUsage;
    }
    AccountNumber account = 0;
    try {
        account = io.read_active_user();
    } catch (const Exception& error) {
        io.write_error(prefix + error.what() + "\n");
        return kExitRejected;
    }
    if (account == 0) {
        io.write_error(prefix + "Steam is not running: no account is signed in\n");
        return kExitRejected;
    }
    std::string out;
    if (options.format == OutputFormat::Table) {
        AppendTable(out, account, options.format_options);
    } else {
        AppendLine(out, account, options);
        out.push_back('\n');
    }
    io.write_output(out);
    return kExitConverted;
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
    if (options.active) return ConvertActiveUser(options, io);
    if (!options.ids.empty()) return ConvertArguments(options, io);
    // A table per line would break the one-line-per-input rule, so a batch is JSON.
    if (options.format == OutputFormat::Table) options.format = OutputFormat::Json;
    return ConvertInputLines(options, io);
}

}  // namespace vessmark
