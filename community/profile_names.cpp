#include "community/profile_names.h"

#include <utility>

#include "base/ascii.h"
#include "base/decimal.h"
#include "community/community_xml.h"
#include "convert/text.h"

namespace vessmark {

namespace {

constexpr std::string_view kUnexpected = "'s answer is not the expected profile XML: ";
// A system's reason longer than this is cut; it is only there to help a person.
constexpr std::size_t kMaxReasonLength = 200;
constexpr std::size_t kMaxLocationLength = 2048;

// The system's words for a failure, made safe for a terminal, without the line end or
// full stop some systems put after them.
std::string PrintableReason(std::string_view reason) {
    while (!reason.empty() && (IsAsciiSpace(reason.back()) || reason.back() == '.')) {
        reason.remove_suffix(1);
    }
    if (reason.empty()) return "no reason given";
    std::string out;
    AppendTerminalSafe(out, reason, kMaxReasonLength);
    return out;
}

constexpr bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::optional<std::string> LoopbackOrigin(std::string_view value) {
    if (!value.empty() && value.back() == '/') value.remove_suffix(1);
    for (const std::string_view host : {"http://127.0.0.1:", "http://[::1]:"}) {
        if (value.substr(0, host.size()) != host) continue;
        const std::string_view port = value.substr(host.size());
        const auto number = ParseDecimal<std::uint16_t>(port);
        if (port.size() > 5 || !number || *number == 0) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::string> RedirectTarget(std::string_view origin, std::string_view location) {
    if (location.empty() || location.size() > kMaxLocationLength) return std::nullopt;
    // Visible ASCII only: no spaces, controls or bytes another parser might read
    // differently; a backslash is read as '/' by some.
    for (const char c : location) {
        if (c <= ' ' || c > '~' || c == '\\') return std::nullopt;
    }
    if (location.front() == '/') {
        if (location.size() > 1 && location[1] == '/') return std::nullopt;  // another host
        return std::string(origin).append(location);
    }
    // "<origin>/...": the host must end right where the origin does.
    std::string prefix(origin);
    prefix.push_back('/');
    if (!StartsWithNoCase(location, prefix)) return std::nullopt;
    return std::string(location);
}

ProfileNameResolver::ProfileNameResolver(std::string origin, bool local_test_server, HttpGet get,
                                         std::chrono::seconds timeout)
    : origin_(std::move(origin)),
      host_(origin_.substr(origin_.find("://") + 3)),
      get_(std::move(get)),
      timeout_(timeout),
      local_(local_test_server) {}

const Resolution& ProfileNameResolver::Resolve(std::string_view name) {
    // The site does not tell names apart by the case of their ASCII letters, the only
    // letters a name has: one request answers every spelling.
    std::string key(name);
    for (char& c : key) c = LowerAscii(c);
    if (const auto found = asked_.find(key); found != asked_.end()) return found->second;
    return asked_.emplace(key, Ask(name)).first->second;
}

// A failure said of the site: its host, then what.
Resolution ProfileNameResolver::AboutSite(std::string_view what) const {
    Resolution failure;
    failure.problem.assign(host_).append(what);
    return failure;
}

Resolution ProfileNameResolver::Ask(std::string_view name) {
    if (refused_) {
        return AboutSite(
            " refused an earlier request of this run as one too many (HTTP 429); "
            "try again later");
    }
    const auto timed_out = [this] {
        return AboutSite(" did not answer within " + std::to_string(timeout_.count()) + " seconds");
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    HttpRequest request;
    request.url.assign(origin_).append("/id/").append(name).append("/?xml=1");
    request.max_body = kMaxCommunityAnswerBytes;
    request.local_test_server = local_;
    for (int redirects = 0;; ++redirects) {
        request.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (request.timeout.count() <= 0) return timed_out();
        const HttpResponse response = get_(request);
        switch (response.outcome) {
            case HttpResponse::Outcome::Answered:
                break;
            case HttpResponse::Outcome::TimedOut:
                return timed_out();
            case HttpResponse::Outcome::CannotConnect:
                return {0,
                        "could not connect to " + host_ + ": " + PrintableReason(response.reason)};
            case HttpResponse::Outcome::Failed:
                return {0, "the connection to " + host_ +
                               " failed: " + PrintableReason(response.reason)};
            case HttpResponse::Outcome::TooLarge:
                return AboutSite(std::string(kUnexpected) + "it is larger than 1 MiB");
        }
        if (IsRedirect(response.status)) {
            if (redirects == kMaxRedirects) {
                return AboutSite(" redirected the request more than 3 times; not followed");
            }
            if (response.location.empty()) {
                return AboutSite(" redirected the request without saying where; not followed");
            }
            auto target = RedirectTarget(origin_, response.location);
            if (!target) {
                return AboutSite(" redirected the request to another site; not followed");
            }
            request.url = std::move(*target);
            continue;
        }
        if (response.status == 429) {
            refused_ = true;
            return AboutSite(" refused the request as one too many (HTTP 429); try again later");
        }
        if (response.status != 200) {
            return AboutSite(std::string(kUnexpected) + "HTTP status " +
                             std::to_string(response.status));
        }
        const CommunityAnswer answer = ReadCommunityAnswer(response.body);
        switch (answer.kind) {
            case CommunityAnswer::Kind::Profile:
                return {answer.steam_id64, {}};
            case CommunityAnswer::Kind::NoProfile:
                return {0, "no profile is named " + std::string(name)};
            case CommunityAnswer::Kind::Unexpected:
                break;
        }
        return AboutSite(std::string(kUnexpected) + std::string(answer.problem));
    }
}

}  // namespace vessmark
