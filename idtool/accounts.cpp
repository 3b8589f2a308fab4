#include "idtool/accounts.h"

#include <algorithm>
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

// Why there is no signed-in account, or an empty text with the account's number.
std::string ActiveAccount(const IdToolIo& io, AccountNumber& account) {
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
    account = value.account;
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
    AppendTable(out, SteamIdParts::Individual(account.account), options.convert.format_options);
}

void AppendAccountJson(std::string& out, const LocalAccount& account, const Options& options) {
    // The id forms' leading comma opens the object instead.
    const std::size_t open = out.size();
    AppendJsonIdFields(out, SteamIdParts::Individual(account.account),
                       options.convert.format_options);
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
    std::string out;
    for (const LocalAccount& account : local.accounts) {
        switch (options.convert.format) {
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
                    AppendField(out, options.convert.field,
                                SteamIdParts::Individual(account.account),
                                options.convert.format_options);
                }
                out.push_back('\n');
                break;
        }
    }
    io.write_output(out);
    // No account at all is an answer a script must be able to tell from a list.
    return local.skipped.empty() && !local.accounts.empty() ? kExitConverted : kExitRejected;
}

}  // namespace vessmark
