// The edges of an answer over a real socket to community_server.py (libcurl here, WinHTTP
// under Wine): of exactly kMaxCommunityAnswerBytes it is taken whole and read, one byte
// more is refused, whether or not the server announces the length; a redirect that does
// not say where is told from one to another site.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "community/community_xml.h"
#include "community/http.h"
#include "community/profile_names.h"

namespace vessmark {
namespace {

using namespace std::chrono_literals;
using Outcome = HttpResponse::Outcome;

// The id that ProfileOfSize writes out as text; the two have to change together, or the reads
// below compare against the wrong account.
constexpr std::uint64_t kProfileId = 76561197960287930u;

// The profile community_server.py sends for /id/cap/, size bytes long.
std::string ProfileOfSize(std::size_t size) {
    const std::string head = "<profile><steamID64>76561197960287930</steamID64><summary>";
    const std::string tail = "</summary></profile>";
    // Head and tail take 58 and 20 bytes, so a size of 100 gets 22 bytes of filler. A size below
    // 78 would wrap the unsigned subtraction and ask for an impossibly long string.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(HttpCap, ReaderTakesExactlyTheBound) {
    const CommunityAnswer at = ReadCommunityAnswer(ProfileOfSize(kMaxCommunityAnswerBytes));
    EXPECT_EQ(at.kind, CommunityAnswer::Kind::Profile) << at.problem;
    EXPECT_EQ(at.steam_id64, kProfileId);
    // The same well-formed profile with one more byte of filler, so nothing but its size can be
    // the reason for refusing it.
    const CommunityAnswer past = ReadCommunityAnswer(ProfileOfSize(kMaxCommunityAnswerBytes + 1));
    EXPECT_EQ(past.kind, CommunityAnswer::Kind::Unexpected);
    EXPECT_EQ(past.problem, "it is larger than 1 MiB");
}

TEST(HttpCap, ClientTakesExactlyTheBound) {
    const char* url = std::getenv("VESSMARK_COMMUNITY_URL");
    // The address comes from the environment, so a run without the server fails here instead of
    // passing with nothing checked.
    ASSERT_TRUE(url != nullptr && *url != '\0') << "run through community_server.py";
    const struct {
        const char* path;
        Outcome outcome;
    } cases[] = {
        {"/id/cap/?xml=1", Outcome::Answered},
        {"/id/cap/?xml=1&unsized", Outcome::Answered},
        {"/id/cap-plus-one/?xml=1", Outcome::TooLarge},
        {"/id/cap-plus-one/?xml=1&unsized", Outcome::TooLarge},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = std::string(url) + c.path;
        request.timeout = 20s;
        request.max_body = kMaxCommunityAnswerBytes;
        request.local_test_server = true;
        const HttpResponse response = PlatformHttpGet(request);
        EXPECT_EQ(response.outcome, c.outcome) << c.path << ": " << response.reason;
        // A refused answer is checked by its outcome alone; status and body are compared just for
        // those taken whole.
        if (c.outcome != Outcome::Answered) continue;
        EXPECT_EQ(response.status, 200) << c.path;
        EXPECT_EQ(response.body.size(), kMaxCommunityAnswerBytes) << c.path;
        // EXPECT_EQ would print both bodies on a mismatch, each as long as the bound.
        EXPECT_TRUE(response.body == ProfileOfSize(kMaxCommunityAnswerBytes)) << c.path;
        EXPECT_EQ(ReadCommunityAnswer(response.body).steam_id64, kProfileId) << c.path;
    }
}

TEST(HttpRedirect, WithoutLocationIsNotToAnotherSite) {
    const char* url = std::getenv("VESSMARK_COMMUNITY_URL");
    ASSERT_TRUE(url != nullptr && *url != '\0') << "run through community_server.py";
    HttpRequest request;
    request.url = std::string(url) + "/id/nowhere/?xml=1";
    request.timeout = 5s;
    request.max_body = kMaxCommunityAnswerBytes;
    request.local_test_server = true;
    const HttpResponse response = PlatformHttpGet(request);
    // The client hands the 302 back as an answer of its own, with an empty location; deciding what
    // a redirect means is left to the resolver below.
    EXPECT_EQ(response.outcome, Outcome::Answered) << response.reason;
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.location, "");

    const std::string origin(url);
    ProfileNameResolver resolver(origin, true, PlatformHttpGet, 5s);
    EXPECT_EQ(resolver.Resolve("nowhere").problem,
              origin.substr(7) + " redirected the request without saying where; not followed");
}

}  // namespace
}  // namespace vessmark
