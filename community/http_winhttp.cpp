// PlatformHttpGet over WinHTTP, a system DLL, so vessmark-id.exe stays self-contained.
// WinHTTP has no time limit for a whole request, so every blocking call is given what is
// left of it, and the body is read piece by piece until the deadline.
//
// winhttp.dll is loaded on the first request, from the system folder only, not imported:
// it is not one of Windows' known DLLs, so as an import it would be looked for beside the
// program first on the systems that predate the load configuration's search flags. A run
// without --resolve never loads it at all.

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/decimal.h"
#include "base/dll_search.h"
#include "base/handles.h"
#include "community/http.h"
#include "community/user_agent.h"

namespace vessmark {

namespace {

struct WinHttpApi {
    unique_hmodule module;
    decltype(&::WinHttpOpen) open = nullptr;
    decltype(&::WinHttpConnect) connect = nullptr;
    decltype(&::WinHttpOpenRequest) open_request = nullptr;
    decltype(&::WinHttpSetOption) set_option = nullptr;
    decltype(&::WinHttpSetTimeouts) set_timeouts = nullptr;
    decltype(&::WinHttpSendRequest) send_request = nullptr;
    decltype(&::WinHttpReceiveResponse) receive_response = nullptr;
    decltype(&::WinHttpQueryHeaders) query_headers = nullptr;
    decltype(&::WinHttpQueryDataAvailable) query_data_available = nullptr;
    decltype(&::WinHttpReadData) read_data = nullptr;
    decltype(&::WinHttpCloseHandle) close_handle = nullptr;
    DWORD error = 0;  // why it could not be loaded
};

WinHttpApi LoadWinHttp() {
    WinHttpApi api;
    api.module.reset(LoadSystemLibrary(L"winhttp.dll"));
    if (!api.module) {
        api.error = GetLastError();
        return api;
    }
    bool found = true;
    const auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            reinterpret_cast<void*>(GetProcAddress(api.module.get(), name)));
        found = found && function != nullptr;
    };
    find(api.open, "WinHttpOpen");
    find(api.connect, "WinHttpConnect");
    find(api.open_request, "WinHttpOpenRequest");
    find(api.set_option, "WinHttpSetOption");
    find(api.set_timeouts, "WinHttpSetTimeouts");
    find(api.send_request, "WinHttpSendRequest");
    find(api.receive_response, "WinHttpReceiveResponse");
    find(api.query_headers, "WinHttpQueryHeaders");
    find(api.query_data_available, "WinHttpQueryDataAvailable");
    find(api.read_data, "WinHttpReadData");
    find(api.close_handle, "WinHttpCloseHandle");
    if (!found) {
        api.error = ERROR_PROC_NOT_FOUND;
        api.module.reset();
    }
    return api;
}

const WinHttpApi& Api() {
    static const WinHttpApi api = LoadWinHttp();
    return api;
}

void CloseInternetHandle(HINTERNET handle) {
    Api().close_handle(handle);
}

using unique_hinternet = unique_any<HINTERNET, CloseInternetHandle>;

using Clock = std::chrono::steady_clock;

// The addresses and the agent's name are ASCII, so each byte is its own wide character.
std::wstring WidenAscii(std::string_view text) {
    return {text.begin(), text.end()};
}

// The system's messages in UTF-8.
std::string NarrowMessage(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

struct UrlParts {
    bool https = false;
    std::string host;  // an IPv6 address without its brackets
    INTERNET_PORT port = 0;
    std::string path;  // with the query
};

// "http[s]://host[:port]/path". WinHttpCrackUrl would do, but Wine's cannot split an
// IPv6 address off its port; the addresses asked here are the program's own, built
// from a checked origin and a checked name or redirect, so a plain split is enough.
std::optional<UrlParts> SplitUrl(std::string_view url) {
    UrlParts parts;
    constexpr std::string_view kHttps = "https://";
    constexpr std::string_view kHttp = "http://";
    if (url.starts_with(kHttps)) {
        parts.https = true;
        url.remove_prefix(kHttps.size());
    } else if (url.starts_with(kHttp)) {
        url.remove_prefix(kHttp.size());
    } else {
        return std::nullopt;
    }
    const std::size_t slash = url.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view authority = url.substr(0, slash);
    parts.path = url.substr(slash);
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = authority.substr(1, close - 1);
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':') return std::nullopt;
        port = authority.substr(std::min<std::size_t>(1, authority.size()));
    } else {
        const std::size_t colon = authority.find(':');
        parts.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (parts.host.empty()) return std::nullopt;
    parts.port = parts.https ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    if (!port.empty()) {
        const auto number = ParseDecimal<INTERNET_PORT>(port);
        if (!number || *number == 0) return std::nullopt;
        parts.port = *number;
    }
    return parts;
}

// What is left until the deadline, as WinHTTP's timeouts take it; 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// WinHTTP's own words for its error codes live in winhttp.dll, the others in the system.
std::string SystemReason(DWORD code) {
    std::array<wchar_t, 512> text{};
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        Api().module.get(), code, 0, text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string reason = NarrowMessage({text.data(), length});
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (!reason.empty()) reason.append(" ");
    return reason.append("(WinHTTP error ").append(std::to_string(code)).append(")");
}

// Wine's WinHTTP reports the socket's own timeout (WSAETIMEDOUT) where Windows reports
// its own error; past the deadline, any failure is the deadline's doing.
constexpr DWORD kSocketTimedOut = 10060;

HttpResponse Failure(HttpResponse::Outcome outcome, DWORD code, Clock::time_point deadline) {
    HttpResponse response;
    if (code == ERROR_WINHTTP_TIMEOUT || code == kSocketTimedOut || Clock::now() >= deadline) {
        response.outcome = HttpResponse::Outcome::TimedOut;
        return response;
    }
    response.outcome = outcome;
    response.reason = SystemReason(code);
    return response;
}

// Older headers lack its name.
constexpr DWORD kSecureProtocolTls13 = 0x00002000;

// The newest protocols the system has; Windows 7 speaks TLS 1.2 only when asked to, and
// a system without TLS 1.3 refuses the first set.
void PreferModernTls(HINTERNET session) {
    for (DWORD protocols : {DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | kSecureProtocolTls13},
                            DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2}}) {
        if (Api().set_option(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                             sizeof protocols)) {
            return;
        }
    }
}

bool SetTimeouts(HINTERNET request, int ms) {
    DWORD value = static_cast<DWORD>(ms);
    return Api().set_timeouts(request, ms, ms, ms, ms) &&
           Api().set_option(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &value, sizeof value);
}

std::string QueryLocation(HINTERNET request) {
    DWORD bytes = 0;
    Api().query_headers(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &bytes, WINHTTP_NO_HEADER_INDEX);
    // An address longer than any the caller would follow is not read.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes > 16384) return {};
    std::wstring location(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!Api().query_headers(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                             location.data(), &bytes, WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    location.resize(bytes / sizeof(wchar_t));
    // The caller follows ASCII addresses only; anything else becomes a byte it refuses.
    std::string narrow;
    for (const wchar_t c : location) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
    return narrow;
}

}  // namespace

HttpResponse PlatformHttpGet(const HttpRequest& request) {
    using Outcome = HttpResponse::Outcome;
    if (!Api().module) {
        HttpResponse missing;
        missing.outcome = Outcome::CannotConnect;
        missing.reason = "winhttp.dll could not be loaded from the system folder (error " +
                         std::to_string(Api().error) + ")";
        return missing;
    }
    const auto deadline = Clock::now() + request.timeout;

    const std::optional<UrlParts> parts = SplitUrl(request.url);
    if (!parts) {
        HttpResponse refused;
        refused.reason = "not an address this program asks";
        return refused;
    }
    if (parts->https == request.local_test_server) {
        HttpResponse refused;
        refused.reason = request.local_test_server ? "only http is spoken to the test server"
                                                   : "only https is spoken";
        return refused;
    }
    const std::wstring host = WidenAscii(parts->host);
    const std::wstring path = WidenAscii(parts->path);

    const std::string agent(kUserAgent);
    const unique_hinternet session(Api().open(WidenAscii(agent).c_str(),
                                              request.local_test_server
                                                  ? WINHTTP_ACCESS_TYPE_NO_PROXY
                                                  : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return Failure(Outcome::CannotConnect, GetLastError(), deadline);
    if (!request.local_test_server) PreferModernTls(session.get());

    const unique_hinternet connection(Api().connect(session.get(), host.c_str(), parts->port, 0));
    if (!connection) return Failure(Outcome::CannotConnect, GetLastError(), deadline);
    const unique_hinternet handle(Api().open_request(
        connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, request.local_test_server ? 0 : WINHTTP_FLAG_SECURE));
    if (!handle) return Failure(Outcome::CannotConnect, GetLastError(), deadline);
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    Api().set_option(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                     sizeof no_redirects);

    if (!SetTimeouts(handle.get(), std::max(MillisecondsLeft(deadline), 1))) {
        return Failure(Outcome::Failed, GetLastError(), deadline);
    }
    if (!Api().send_request(handle.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                            0, 0, 0)) {
        return Failure(Outcome::CannotConnect, GetLastError(), deadline);
    }
    if (!Api().receive_response(handle.get(), nullptr)) {
        return Failure(Outcome::Failed, GetLastError(), deadline);
    }
    DWORD status = 0;
    DWORD status_size = sizeof status;
    if (!Api().query_headers(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return Failure(Outcome::Failed, GetLastError(), deadline);
    }

    HttpResponse response;
    response.status = static_cast<int>(status);
    response.location = QueryLocation(handle.get());
    std::array<char, 16384> chunk;
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return Failure(Outcome::TimedOut, ERROR_WINHTTP_TIMEOUT, deadline);
        if (!SetTimeouts(handle.get(), left))
            return Failure(Outcome::Failed, GetLastError(), deadline);
        DWORD available = 0;
        if (!Api().query_data_available(handle.get(), &available)) {
            return Failure(Outcome::Failed, GetLastError(), deadline);
        }
        if (available == 0) break;
        DWORD read = 0;
        const DWORD wanted_bytes = std::min<DWORD>(available, static_cast<DWORD>(chunk.size()));
        if (!Api().read_data(handle.get(), chunk.data(), wanted_bytes, &read)) {
            return Failure(Outcome::Failed, GetLastError(), deadline);
        }
        if (read > request.max_body - response.body.size()) {
            HttpResponse too_large;
            too_large.outcome = Outcome::TooLarge;
            return too_large;
        }
        response.body.append(chunk.data(), read);
    }
    response.outcome = Outcome::Answered;
    return response;
}

}  // namespace vessmark
