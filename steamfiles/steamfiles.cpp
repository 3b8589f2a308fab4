#include "steamfiles/steamfiles.h"

#include <algorithm>
#include <limits>

#include "base/decimal.h"
#include "steamfiles/files.h"

namespace vessmark {
namespace {

// The last second of the year 9999: later times would need more than four year digits.
constexpr std::uint64_t kLatestTimestamp = 253402300799;

// Steam writes its numbers plainly, so a sign or a leading zero means the text is not
// one of them.
std::optional<std::uint64_t> Decimal(std::string_view text, std::uint64_t max) {
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    const std::optional<std::uint64_t> value = ParseDecimal<std::uint64_t>(text);
    if (!value || *value > max) return std::nullopt;
    return value;
}

// The account number of an individual account's SteamID64 written out in full.
std::optional<AccountNumber> IndividualAccount(std::string_view text) {
    const auto id = Decimal(text, std::numeric_limits<std::uint64_t>::max());
    constexpr auto kBase = static_cast<std::uint64_t>(SteamId64Base);
    if (!id || *id <= kBase || *id - kBase > std::numeric_limits<AccountNumber>::max()) {
        return std::nullopt;
    }
    return static_cast<AccountNumber>(*id - kBase);
}

// What ends a folder's name in a path: on Windows a backslash as much as '/'.
#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

// folder/rest, with one separator between them: the folder's own when it ends in one or
// more (C:\Steam\ gives C:\Steam\config/...), a '/' otherwise.
std::string Under(std::string_view folder, std::string_view rest) {
    std::string path(folder);
    const auto separator = [](char c) { return kSeparators.find(c) != std::string_view::npos; };
    while (path.size() > 1 && separator(path.back()) && separator(path[path.size() - 2])) {
        path.pop_back();
    }
    if (!path.empty() && !separator(path.back())) path.push_back('/');
    return path.append(rest);
}

void RequireHome(std::string_view home) {
    if (home.empty()) throw ESteamFileError("HOME is not set, so Steam's files cannot be found");
}

template <std::size_t N>
std::string PlaceList(const std::array<std::string, N>& places) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0) list.append(i + 1 == N ? " or " : ", ");
        list.append(places[i]);
    }
    return list;
}

// A field of an account block: empty when missing.
std::string_view FieldValue(const KeyValues& file, KeyValues::Index account, std::string_view name,
                            std::string_view file_name) {
    const KeyValues::Index field = file.Find(account, name);
    if (field == KeyValues::kNotFound) return {};
    if (file.IsBlock(field)) {
        ThrowSteamFileError(file_name, file.Line(field),
                            "'" + std::string(name) + "' is a block where a value should be");
    }
    return file.Value(field);
}

bool MoreRecent(const LocalAccount& a, const LocalAccount& b) {
    if (a.most_recent != b.most_recent) return a.most_recent;
    if (a.last_login != b.last_login) return a.last_login > b.last_login;  // missing is oldest
    return a.account < b.account;
}

}  // namespace

std::array<std::string, 3> RegistryVdfPlaces(std::string_view home) {
    return {Under(home, ".steam/registry.vdf"),
            Under(home, ".var/app/com.valvesoftware.Steam/.steam/registry.vdf"),
            Under(home, "snap/steam/common/.steam/registry.vdf")};
}

std::array<std::string, 4> SteamDirPlaces(std::string_view home) {
    return {Under(home, ".steam/steam"), Under(home, ".local/share/Steam"),
            Under(home, ".var/app/com.valvesoftware.Steam/.local/share/Steam"),
            Under(home, "snap/steam/common/.local/share/Steam")};
}

AccountNumber ActiveUserFromRegistryVdf(const KeyValues& registry, std::string_view file) {
    KeyValues::Index at = KeyValues::kFile;
    for (std::size_t i = 0; i < kRegistryVdfActiveUserPath.size(); ++i) {
        const std::string_view name = kRegistryVdfActiveUserPath[i];
        at = registry.Find(at, name);
        if (at == KeyValues::kNotFound) {
            std::string path;
            for (const std::string_view part : kRegistryVdfActiveUserPath) {
                path.append(path.empty() ? "" : "/").append(part);
            }
            ThrowSteamFileError(file, 0, "no " + path + " in it");
        }
        const bool last = i + 1 == kRegistryVdfActiveUserPath.size();
        if (registry.IsBlock(at) == last) {
            std::string problem = "'";
            problem.append(name).append("' is a ");
            problem.append(last ? "block where a value" : "value where a block")
                .append(" should be");
            ThrowSteamFileError(file, registry.Line(at), problem);
        }
    }
    const auto account = Decimal(registry.Value(at), std::numeric_limits<AccountNumber>::max());
    if (!account)
        ThrowSteamFileError(file, registry.Line(at), "ActiveUser is not an account number");
    return static_cast<AccountNumber>(*account);
}

LocalAccounts AccountsFromLoginUsers(const KeyValues& login_users, std::string_view file) {
    LocalAccounts result;
    result.file = file;
    const KeyValues::Index users = login_users.Find(KeyValues::kFile, "users");
    if (users == KeyValues::kNotFound) ThrowSteamFileError(file, 0, "no 'users' block in it");
    if (!login_users.IsBlock(users)) {
        ThrowSteamFileError(file, login_users.Line(users),
                            "'users' is a value where a block should be");
    }
    for (const KeyValues::Index entry : login_users.Children(users)) {
        const auto account = IndividualAccount(login_users.Key(entry));
        if (!account) {
            result.skipped.push_back(
                {std::string(login_users.Key(entry)), login_users.Line(entry)});
            continue;
        }
        if (!login_users.IsBlock(entry)) {
            ThrowSteamFileError(file, login_users.Line(entry),
                                "account " + std::string(login_users.Key(entry)) +
                                    " is a value where a block should be");
        }
        LocalAccount& local = result.accounts.emplace_back();
        local.account = *account;
        local.login = FieldValue(login_users, entry, "AccountName", file);
        local.persona = FieldValue(login_users, entry, "PersonaName", file);
        local.most_recent = FieldValue(login_users, entry, "MostRecent", file) == "1";
        // 0 is what Steam writes when it does not know: not 1970.
        if (const auto seconds =
                Decimal(FieldValue(login_users, entry, "Timestamp", file), kLatestTimestamp);
            seconds && *seconds != 0) {
            local.last_login = static_cast<std::int64_t>(*seconds);
        }
    }
    std::sort(result.accounts.begin(), result.accounts.end(), MoreRecent);
    return result;
}

RegistryVdfActiveUser ReadActiveUserFromRegistryVdf(std::string_view home) {
    RequireHome(home);
    const std::array<std::string, 3> places = RegistryVdfPlaces(home);
    // Each package keeps its own file, and one left signed out says nothing of another
    // in use. Of two that name different accounts, the one written last is in use.
    bool found = false;
    RegistryVdfActiveUser result;
    std::int64_t account_written = 0;
    for (const std::string& place : places) {
        try {
            if (!PathExists(place)) continue;
            found = true;
            const SteamFileText file = ReadSteamFileWithTime(place);
            const AccountNumber here =
                ActiveUserFromRegistryVdf(ParseKeyValues(file.text, place), place);
            if (here == 0) {
                result.signed_out = true;
            } else if (result.account == 0 || file.written > account_written) {
                result.account = here;
                account_written = file.written;
            }
        } catch (const ESteamFileError& error) {
            found = true;
            result.skipped.emplace_back(error.what());
        }
    }
    if (!found) throw ESteamFileError("no registry.vdf found: looked at " + PlaceList(places));
    return result;
}

std::string FindSteamDir(std::string_view home) {
    RequireHome(home);
    const std::array<std::string, 4> places = SteamDirPlaces(home);
    for (const std::string& place : places) {
        if (IsDirectory(place)) return place;
    }
    throw ESteamFileError("no Steam folder found: looked at " + PlaceList(places));
}

LocalAccounts ReadLocalAccounts(std::string_view steam_dir) {
    const std::string file = Under(steam_dir, kLoginUsersFile);
    return AccountsFromLoginUsers(ParseKeyValues(ReadSteamFile(file), file), file);
}

}  // namespace vessmark
