#pragma once
// One HTTP GET through the platform's own client: WinHTTP on Windows, libcurl elsewhere.
// Certificates are checked by the platform; no redirect is followed (the caller decides
// which to follow); the answer is cut off past a bound. Only --resolve ever calls it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace vessmark {

struct HttpRequest {
    std::string url;                       // absolute, ASCII
    std::chrono::milliseconds timeout{0};  // for the whole request, answer included
    std::size_t max_body = 0;
    // The tests' own server on a loopback address: plain http, and never a proxy.
    // Otherwise only https is spoken.
    bool local_test_server = false;
};

struct HttpResponse {
    enum class Outcome {
        Answered,       // status (and location, body) hold the answer
        TimedOut,       // the whole request took longer than its timeout
        CannotConnect,  // no connection: name lookup, refusal, TLS or certificate
        Failed,         // the connection broke or the answer was not HTTP
        TooLarge,       // the body is longer than max_body
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    std::string location;  // the Location header as sent (libcurl: made absolute)
    std::string body;
    std::string reason;  // the system's words for CannotConnect and Failed
};

using HttpGet = std::function<HttpResponse(const HttpRequest&)>;

HttpResponse PlatformHttpGet(const HttpRequest& request);

}  // namespace vessmark
