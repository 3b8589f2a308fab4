// PlatformHttpGet over libcurl, for every platform but Windows.
//
// libcurl is opened on the first request, not linked: linked, it brings some thirty
// libraries (TLS, Kerberos, LDAP...) into every run, which multiplies the start-up time
// and the memory of a conversion that never touches the network. A run without
// --resolve never loads it.

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "community/http.h"
#include "community/user_agent.h"

namespace vessmark {

namespace {

// The library's names: Linux's, then macOS's.
constexpr const char* kCurlLibraries[] = {"libcurl.so.4", "libcurl.4.dylib"};

// unique_ptr skips its deleter for null, so dlclose is not reached when no library was opened.
struct DlClose {
    void operator()(void* library) const { dlclose(library); }
};

// The functions used, from the library opened once; its global state set up at the same
// time, before any other thread could be running, as libcurl requires.
class CurlApi {
  public:
    // Failures are kept in problem_ instead of thrown. The function pointers may be called only
    // while problem() is empty, since after a failed load they are still null.
    CurlApi() {
        for (const char* name : kCurlLibraries) {
            // RTLD_NOW resolves the library's undefined functions here, so a broken installation
            // fails at load and not in the middle of a request. RTLD_LOCAL keeps its symbols from
            // serving libraries loaded later.
            library_.reset(dlopen(name, RTLD_NOW | RTLD_LOCAL));
            if (library_) break;
        }
        if (!library_) {
            problem_ = std::string("libcurl (") + kCurlLibraries[0] + ") could not be loaded";
            return;
        }
        bool found = true;
        // The target type comes from the member passed in, so each pointer gets the signature
        // curl.h declares. One missing name leaves found false for good, whatever is found after
        // it.
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                dlsym(library_.get(), name));
            found = found && function != nullptr;
        };
        find(global_init_, "curl_global_init");
        find(global_cleanup_, "curl_global_cleanup");
        find(easy_init, "curl_easy_init");
        find(easy_cleanup, "curl_easy_cleanup");
        find(easy_setopt, "curl_easy_setopt");
        find(easy_perform, "curl_easy_perform");
        find(easy_getinfo, "curl_easy_getinfo");
        find(easy_strerror, "curl_easy_strerror");
        // This test comes first because global_init_ may be null when a name is missing.
        if (!found) {
            problem_ = "the libcurl found lacks functions this program uses";
        } else if (const CURLcode code = global_init_(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            problem_ = easy_strerror(code);
        } else {
            initialized_ = true;
        }
    }
    // The destructor's body runs before the members are destroyed, so the cleanup function is
    // still mapped when called; library_ is closed afterwards. A failed global init is not cleaned
    // up.
    ~CurlApi() {
        if (initialized_) global_cleanup_();
    }
    CurlApi(const CurlApi&) = delete;
    CurlApi& operator=(const CurlApi&) = delete;

    // Why libcurl cannot be used; empty when it can.
    const std::string& problem() const { return problem_; }

    // decltype takes only the type from curl.h; naming the function there creates no link-time
    // reference to libcurl.
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;

  private:
    std::unique_ptr<void, DlClose> library_;
    decltype(&::curl_global_init) global_init_ = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup_ = nullptr;
    bool initialized_ = false;
    std::string problem_;
};

// The static is built once, even when threads race to the first call. A failed load is therefore
// remembered and not tried again in the same run.
const CurlApi& Api() {
    static const CurlApi api;
    return api;
}

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { Api().easy_cleanup(handle); }
};
using unique_curl_easy = std::unique_ptr<CURL, CurlEasyCleanup>;

// Shared by the transfer and WriteBody; the string is borrowed from the response and must outlive
// the transfer.
struct BodySink {
    std::string* body;
    std::size_t max;
    // Tells a stop made by WriteBody from any other failed transfer.
    bool too_large = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    // The body never grows past max, so the subtraction cannot wrap. With max 10 and 8 bytes held,
    // a piece of 2 still fits, while one of 3 is refused whole.
    if (bytes > sink.max - sink.body->size()) {
        sink.too_large = true;
        return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
    }
    sink.body->append(data, bytes);
    return bytes;
}

// Timeouts are not listed because the caller sorts them out before asking.
bool IsConnectFailure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

}  // namespace

HttpResponse PlatformHttpGet(const HttpRequest& request) {
    const CurlApi& api = Api();
    HttpResponse response;
    if (!api.problem().empty()) {
        response.outcome = HttpResponse::Outcome::CannotConnect;
        response.reason = api.problem();
        return response;
    }
    const unique_curl_easy curl(api.easy_init());
    // The outcome stays at its default, Failed.
    if (!curl) {
        response.reason = "libcurl could not start a transfer";
        return response;
    }
    CURL* const handle = curl.get();
    // The option takes a C string, so the name is copied into a terminated one.
    const std::string user_agent(kUserAgent);
    char error[CURL_ERROR_SIZE] = {};
    BodySink sink{&response.body, request.max_body};
    const long timeout_ms = static_cast<long>(request.timeout.count());

    api.easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    api.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, request.local_test_server ? "http" : "https");
    // easy_setopt is variadic and converts nothing: numeric options need a real long, hence the L
    // suffixes, and the size limit below a curl_off_t.
    api.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    api.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Zero would mean no time limit to libcurl, so a spent or negative timeout becomes 1 ms.
    api.easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms > 0 ? timeout_ms : 1L);
    api.easy_setopt(handle, CURLOPT_USERAGENT, user_agent.c_str());
    api.easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    api.easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    api.easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // Refuses early when the server announces too long a body; WriteBody still enforces the bound
    // when no length is announced.
    api.easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
    if (request.local_test_server) api.easy_setopt(handle, CURLOPT_PROXY, "");

    const CURLcode code = api.easy_perform(handle);
    // A status such as 404 also arrives here, since libcurl counts any complete answer as success
    // unless told otherwise.
    if (code == CURLE_OK) {
        long status = 0;
        api.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // The text belongs to the handle and is freed with it, so it is copied below; it stays
        // null when the answer is no redirect.
        char* location = nullptr;
        api.easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        response.outcome = HttpResponse::Outcome::Answered;
        response.status = static_cast<int>(status);
        if (location) response.location = location;
        return response;
    }
    // Whatever arrived before the failure is dropped, so a caller never sees part of a body.
    response.body.clear();
    // Checked first, because a stop by WriteBody comes back as a write error and would otherwise
    // end up as Failed.
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        response.outcome = HttpResponse::Outcome::TooLarge;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        response.outcome = HttpResponse::Outcome::TimedOut;
    } else {
        response.outcome = IsConnectFailure(code) ? HttpResponse::Outcome::CannotConnect
                                                  : HttpResponse::Outcome::Failed;
        // The buffer usually says more than the code's general text, but libcurl may leave it
        // empty.
        response.reason = error[0] != '\0' ? error : api.easy_strerror(code);
    }
    return response;
}

}  // namespace vessmark
