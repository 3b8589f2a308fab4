// --resolve over a real socket: the platform's HTTP client (libcurl here, WinHTTP under
// Wine) and the resolver against community_server.py, which runs this program with
// VESSMARK_COMMUNITY_URL naming it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "idtool/http.h"
#include "idtool/vanity.h"

namespace vessmark {
namespace {

using namespace std::chrono_literals;

std::string LoopbackFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    const auto origin = LoopbackOrigin(value ? value : "");
    return origin ? *origin : std::string();
}

HttpResponse Get(const std::string& url, bool local = true) {
    HttpRequest request;
    request.url = url;
    request.timeout = 5s;
    request.max_body = 1 << 16;
    request.local_test_server = local;
    return PlatformHttpGet(request);
}

// The paths the server was asked for since the last reset.
std::string ServerLog(const std::string& origin) {
    const HttpResponse response = Get(origin + "/log");
    EXPECT_EQ(response.outcome, HttpResponse::Outcome::answered) << response.reason;
    return response.body;
}

class ResolveServer : public ::testing::Test {
  protected:
    void SetUp() override {
        origin_ = LoopbackFromEnvironment("VESSMARK_COMMUNITY_URL");
        ASSERT_FALSE(origin_.empty()) << "run through community_server.py";
        host_ = origin_.substr(7);
        ASSERT_EQ(Get(origin_ + "/reset").status, 200);
    }
    std::string origin_;
    std::string host_;
};

TEST_F(ResolveServer, GivesEveryAnswerItsResultAndAsksEachNameOnce) {
    ProfileNameResolver resolver(origin_, PlatformHttpGet, 2s);
    const std::string unexpected = host_ + "'s answer is not the expected profile XML: ";
    const struct {
        std::string_view name;
        std::uint64_t id;
        std::string problem;
    } cases[] = {
        {"rabscuttle", 76561197960287930u, ""},
        {"moved", 76561197960287930u, ""},
        {"nobody", 0, "no profile is named nobody"},
        {"garbage", 0, unexpected + "it is not well-formed XML: text outside the root element"},
        {"huge", 0, unexpected + "it is larger than 1 MiB"},
        {"slow", 0, host_ + " did not answer within 2 seconds"},
        {"away", 0, host_ + " redirected the request to another site; not followed"},
        {"busy", 0, host_ + " refused the request as one too many (HTTP 429); try again later"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            const Resolution& result = resolver.Resolve(c.name);
            EXPECT_EQ(result.steam_id64, c.id) << c.name;
            EXPECT_EQ(result.problem, c.problem) << c.name;
        }
    }
    // Once each, in order; the redirect within the server followed, the one away not.
    EXPECT_EQ(ServerLog(origin_),
              "/id/rabscuttle/?xml=1\n/id/moved/?xml=1\n/id/rabscuttle/?xml=1\n"
              "/id/nobody/?xml=1\n/id/garbage/?xml=1\n/id/huge/?xml=1\n/id/slow/?xml=1\n"
              "/id/away/?xml=1\n/id/busy/?xml=1\n");
}

TEST_F(ResolveServer, SpeaksOnlyHttpsToAnyOtherServer) {
    const HttpResponse response = Get(origin_ + "/id/rabscuttle/?xml=1", false);
    EXPECT_NE(response.outcome, HttpResponse::Outcome::answered);
    EXPECT_FALSE(response.reason.empty());
    EXPECT_EQ(ServerLog(origin_), "");
}

TEST_F(ResolveServer, ReachesTheServerOnIpv6Loopback) {
    const std::string origin6 = LoopbackFromEnvironment("VESSMARK_COMMUNITY_URL6");
    if (origin6.empty()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    ProfileNameResolver resolver(origin6, PlatformHttpGet, 5s);
    const Resolution& result = resolver.Resolve("rabscuttle");
    EXPECT_EQ(result.problem, "");
    EXPECT_EQ(result.steam_id64, 76561197960287930u);
    EXPECT_EQ(ServerLog(origin_), "/id/rabscuttle/?xml=1\n");
}

TEST_F(ResolveServer, SaysWhyItCouldNotConnect) {
    const std::string closed = LoopbackFromEnvironment("VESSMARK_CLOSED_URL");
    ASSERT_FALSE(closed.empty());
    ProfileNameResolver resolver(closed, PlatformHttpGet, 5s);
    const std::string problem = resolver.Resolve("rabscuttle").problem;
    const std::string start = "could not connect to " + closed.substr(7) + ": ";
    EXPECT_EQ(problem.substr(0, start.size()), start) << problem;
    EXPECT_GT(problem.size(), start.size()) << "the system's reason is missing";
}

}  // namespace
}  // namespace vessmark
