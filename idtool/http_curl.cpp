// PlatformHttpGet over libcurl, for every platform but Windows.

#include <curl/curl.h>

#include <memory>
#include <string_view>

#include "idtool/http.h"
#include "idtool/version.h"

namespace vessmark {

namespace {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using unique_curl_easy = std::unique_ptr<CURL, CurlEasyCleanup>;

// libcurl wants its global state set up once, before any other thread could be running.
class CurlGlobal {
  public:
    CurlGlobal() : code_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    ~CurlGlobal() {
        if (code_ == CURLE_OK) curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
    CURLcode code() const { return code_; }

  private:
    CURLcode code_;
};

struct BodySink {
    std::string* body;
    std::size_t max;
    bool too_large = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (bytes > sink.max - sink.body->size()) {
        sink.too_large = true;
        return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
    }
    sink.body->append(data, bytes);
    return bytes;
}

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
    static const CurlGlobal global;
    HttpResponse response;
    if (global.code() != CURLE_OK) {
        response.reason = curl_easy_strerror(global.code());
        return response;
    }
    const unique_curl_easy curl(curl_easy_init());
    if (!curl) {
        response.reason = "libcurl could not start a transfer";
        return response;
    }
    CURL* const handle = curl.get();
    static const std::string user_agent = "vessmark-id/" + std::string(kIdToolVersion);
    char error[CURL_ERROR_SIZE] = {};
    BodySink sink{&response.body, request.max_body};
    const long timeout_ms = static_cast<long>(request.timeout.count());

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, request.local_test_server ? "http" : "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms > 0 ? timeout_ms : 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
    if (request.local_test_server) curl_easy_setopt(handle, CURLOPT_PROXY, "");

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        response.outcome = HttpResponse::Outcome::answered;
        response.status = static_cast<int>(status);
        if (location) response.location = location;
        return response;
    }
    response.body.clear();
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        response.outcome = HttpResponse::Outcome::too_large;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        response.outcome = HttpResponse::Outcome::timed_out;
    } else {
        response.outcome = IsConnectFailure(code) ? HttpResponse::Outcome::cannot_connect
                                                  : HttpResponse::Outcome::failed;
        response.reason = error[0] != '\0' ? error : curl_easy_strerror(code);
    }
    return response;
}

}  // namespace vessmark
