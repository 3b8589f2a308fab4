#include "idtool/accounts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "convert/fields.h"
#include "convert/text.h"

namespace vessmark {

namespace {

// Persona and login names are at most 32 characters in Steam; the limit only keeps a
// forged file's name from flooding the terminal.
constexpr std::size_t kNameLimit = 128;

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

// What a registry value is: "a REG_QWORD of 8 bytes", "a value of type 74565 of 1 byte".
void AppendValueKind(std::string& out, std::uint32_t type, std::uint32_t size) {
    if (type < kRegTypeNames.size()) {
        out.append("a ").append(kRegTypeNames[type]);
    } else {
        out.append("a value of type ").append(std::to_string(type));
    }
    out.append(" of ").append(std::to_string(size)).append(size == 1 ? " byte" : " bytes");
}

// Why there is no signed-in account, or an empty text with the account's number. The
// reason may take several lines, each but the first with its own prefix.
std::string ActiveAccount(const IdToolIo& io, AccountNumber& account) {
    ActiveUserRead read;
    try {
        read = io.read_active_user();
    } catch (const ESteamFileError& error) {
        std::string problem;
        AppendPathMessage(problem, error.what());
        return problem;
    }
    const ActiveUserValue& value = read.value;
    if (value.found == ActiveUserValue::Found::Account && value.account != 0) {
        // A file skipped beside one that names the account is a leftover: not worth a word.
        account = value.account;
        return {};
    }
    std::string problem;
    switch (value.found) {
        case ActiveUserValue::Found::Nothing:
            problem = read.skipped.empty()
                          ? "Steam is not installed or nobody has signed in: no ActiveUser under "
                            "HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess"
                          : "the signed-in account is unknown: no registry.vdf found could be used";
            break;
        case ActiveUserValue::Found::OtherType:
        case ActiveUserValue::Found::Larger:
            problem = "ActiveUser under HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess is ";
            AppendValueKind(problem, value.type, value.size);
            problem.append(", not the REG_DWORD of 4 bytes Steam writes there");
            break;
        case ActiveUserValue::Found::Account:
            problem = "Steam is not running, or nobody is signed in";
            break;
    }
    // One line per place searched at most; each names its file, escaped where it must be.
    for (const std::string& skipped : read.skipped) {
        problem.append("\n").append(kIdToolName).append(": skipped ");
        AppendPathMessage(problem, skipped);
    }
    return problem;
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

// One --local field of an account, on one line: names as typed, what acts escaped.
void AppendAccountField(std::string& out, AccountField field, const LocalAccount& account) {
    switch (field) {
        case AccountField::Persona:
            AppendShownName(out, account.persona, kNameLimit);
            break;
        case AccountField::Login:
            AppendShownName(out, account.login, kNameLimit);
            break;
        case AccountField::MostRecent:
            out.append(account.most_recent ? "true" : "false");
            break;
        case AccountField::LastLogin:
            if (account.last_login) AppendIsoUtc(out, *account.last_login);
            break;
    }
}

// The writers of --local, one per output format, as kOutputFormats has them: an account's
// id forms are written by the format's own writers, so both lists read alike.
struct AccountWriter {
    OutputFormat format;
    // Before the first account: nothing where null.
    void (*header)(std::string& out, const Options& options);
    // One account; index counts from 0.
    void (*account)(std::string& out, const LocalAccount& account, const Options& options,
                    std::size_t index);
};

// The account fields an account shows: login only with --show-login.
bool Shown(const AccountFieldInfo& info, const Options& options) {
    return info.field != AccountField::Login || options.show_login;
}

void TableAccount(std::string& out, const LocalAccount& account, const Options& options,
                  std::size_t index) {
    if (index != 0) out.push_back('\n');
    // The table's order: who the account is, then when it signed in.
    for (const AccountField field : {AccountField::Persona, AccountField::Login,
                                     AccountField::MostRecent, AccountField::LastLogin}) {
        const AccountFieldInfo& info = kAccountFields[static_cast<std::size_t>(field)];
        if (!Shown(info, options)) continue;
        out.append(info.caption).append(kCaptionWidth - info.caption.size(), ' ');
        if (field == AccountField::MostRecent) {
            out.append(account.most_recent ? "yes" : "no");
        } else if (field == AccountField::LastLogin && !account.last_login) {
            out.append("unknown");
        } else {
            AppendAccountField(out, field, account);
        }
        out.push_back('\n');
    }
    // The rows above already part it from the account before.
    const WriteContext context{options.convert, 0};
    std::string unused;
    InfoOf(OutputFormat::Table)
        .writer.id(out, {}, SteamIdParts::Individual(account.account), context, unused);
}

void JsonAccount(std::string& out, const LocalAccount& account, const Options& options,
                 std::size_t) {
    // The id forms' leading comma opens the object instead.
    const std::size_t open = out.size();
    AppendJsonIdFields(out, SteamIdParts::Individual(account.account),
                       options.convert.format_options);
    out[open] = '{';
    for (const AccountFieldInfo& info : kAccountFields) {
        if (!Shown(info, options)) continue;
        out.append(",\"").append(info.name).append("\":");
        switch (info.field) {
            case AccountField::Persona:
                AppendJsonString(out, account.persona);
                break;
            case AccountField::Login:
                AppendJsonString(out, account.login);
                break;
            case AccountField::MostRecent:
                out.append(account.most_recent ? "true" : "false");
                break;
            case AccountField::LastLogin:
                if (!account.last_login) {
                    out.append("null");
                    break;
                }
                out.push_back('"');
                AppendIsoUtc(out, *account.last_login);
                out.push_back('"');
                break;
        }
    }
    out.append("}\n");
}

void FieldAccount(std::string& out, const LocalAccount& account, const Options& options,
                  std::size_t index) {
    if (options.account_field) {
        AppendAccountField(out, *options.account_field, account);
        out.push_back('\n');
        return;
    }
    // Every field --local takes is one an individual account has (the parser's rule).
    const WriteContext context{options.convert, index};
    std::string unused;
    InfoOf(OutputFormat::Field)
        .writer.id(out, {}, SteamIdParts::Individual(account.account), context, unused);
}

// The id forms' columns, as the converter's CSV names them, then the account's.
void CsvHeader(std::string& out, const Options& options) {
    for (const IdFieldInfo& info : kIdFields) out.append(info.name).push_back(',');
    for (const AccountFieldInfo& info : kAccountFields) {
        if (Shown(info, options)) out.append(info.name).push_back(',');
    }
    out.back() = '\r';
    out.push_back('\n');
}

// Names are written as typed, through the CSV cell's guard: a name that starts with
// = + - or @ is text, not a formula.
void CsvAccount(std::string& out, const LocalAccount& account, const Options& options,
                std::size_t) {
    const SteamIdParts id = SteamIdParts::Individual(account.account);
    for (const IdFieldInfo& info : kIdFields) {
        if (HasField(info.field, id)) {
            AppendField(out, info.field, id, options.convert.format_options);
        }
        out.push_back(',');
    }
    for (const AccountFieldInfo& info : kAccountFields) {
        if (!Shown(info, options)) continue;
        if (info.field == AccountField::Persona || info.field == AccountField::Login) {
            AppendCsvField(out,
                           info.field == AccountField::Persona ? account.persona : account.login);
        } else {
            AppendAccountField(out, info.field, account);
        }
        out.push_back(',');
    }
    out.back() = '\r';
    out.push_back('\n');
}

// In kOutputFormats' order, so that a new format cannot be left without one.
constexpr std::array<AccountWriter, 4> kAccountWriters{{
    {OutputFormat::Field, nullptr, FieldAccount},
    {OutputFormat::Json, nullptr, JsonAccount},
    {OutputFormat::Csv, CsvHeader, CsvAccount},
    {OutputFormat::Table, nullptr, TableAccount},
}};

static_assert([] {
    if (kAccountWriters.size() != kOutputFormats.size()) return false;
    for (std::size_t i = 0; i < kOutputFormats.size(); ++i) {
        if (kAccountWriters[i].format != kOutputFormats[i].format) return false;
    }
    return true;
}());

}  // namespace

bool ConvertActiveUser(StreamConverter& converter, const IdToolIo& io) {
    AccountNumber account = 0;
    const std::string problem = ActiveAccount(io, account);
    if (!problem.empty()) {
        io.write_error(std::string(kIdToolName) + ": " + problem + "\n");
        return false;
    }
    // Converted as if it were an argument.
    converter.Argument(std::to_string(account));
    return true;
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
    const std::size_t row =
        static_cast<std::size_t>(&InfoOf(options.convert.format) - kOutputFormats.data());
    const AccountWriter& writer = kAccountWriters[row];
    std::string out;
    if (writer.header) writer.header(out, options);
    for (std::size_t i = 0; i < local.accounts.size(); ++i) {
        writer.account(out, local.accounts[i], options, i);
    }
    io.write_output(out);
    // No account at all is an answer a script must be able to tell from a list.
    return local.skipped.empty() && !local.accounts.empty() ? kExitConverted : kExitRejected;
}

}  // namespace vessmark
