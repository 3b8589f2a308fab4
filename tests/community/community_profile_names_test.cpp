// Profile names looked up: the test server's address, the redirects followed, and the
// resolver's rules (one request per name, redirects, failures) over a scripted site.

#include "community/profile_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "community_answers.h"

namespace vessmark {
namespace {

using namespace community_answers;

TEST(ProfileName, TakesOnlyALoopbackServerForTheSite) {
    EXPECT_EQ(LoopbackOrigin("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
    EXPECT_EQ(LoopbackOrigin("http://127.0.0.1:1/"), "http://127.0.0.1:1");
    EXPECT_EQ(LoopbackOrigin("http://[::1]:65535"), "http://[::1]:65535");
    for (const std::string_view refused :
         {"", "http://127.0.0.1", "http://127.0.0.1:", "http://127.0.0.1:0",
          "http://127.0.0.1:65536", "http://127.0.0.1:123456", "http://127.0.0.1:80/x",
          "http://127.0.0.1:8o", "https://127.0.0.1:443", "http://127.0.0.2:80",
          "http://localhost:80", "http://127.0.0.1.example:80", "http://127.0.0.1:80@example.com",
          "http://steamcommunity.com:80", "https://steamcommunity.com"}) {
        EXPECT_EQ(LoopbackOrigin(refused), std::nullopt) << refused;
    }
}

// A location that is a path is joined to the origin, while a full address is returned as it was
// written, with scheme and host compared regardless of the case of their letters.
TEST(ProfileName, FollowsRedirectsOnlyWithinTheSite) {
    constexpr std::string_view origin = "https://steamcommunity.com";
    EXPECT_EQ(RedirectTarget(origin, "/profiles/76561197960287930/?xml=1"),
              "https://steamcommunity.com/profiles/76561197960287930/?xml=1");
    EXPECT_EQ(RedirectTarget(origin, "https://steamcommunity.com/id/b/?xml=1"),
              "https://steamcommunity.com/id/b/?xml=1");
    EXPECT_EQ(RedirectTarget(origin, "HTTPS://SteamCommunity.com/id/b"),
              "HTTPS://SteamCommunity.com/id/b");
    // Several of these begin like the site or like a path and still lead elsewhere:
    // "//example.com/id/b" keeps only the scheme, and some URL parsers read the backslash in
    // "/\example.com/" as a second slash. A space or a control byte such as 0x7F is refused as
    // well.
    for (const std::string_view refused :
         {"", "//example.com/id/b", "https://example.com/id/b", "http://steamcommunity.com/id/b",
          "https://steamcommunity.com", "https://steamcommunity.com.example.com/",
          "https://steamcommunity.com@example.com/", "https://steamcommunity.com:444/id/b",
          "/\\example.com/", "/id/b c", "/id/\x7F", "id/b", "javascript:x"}) {
        EXPECT_EQ(RedirectTarget(origin, refused), std::nullopt) << refused;
    }
    // These 2049 bytes are all acceptable characters, so it is the length that is refused.
    EXPECT_EQ(RedirectTarget(origin, "/" + std::string(2048, 'a')), std::nullopt);
    EXPECT_EQ(RedirectTarget("http://127.0.0.1:80", "http://127.0.0.1:80/x"),
              "http://127.0.0.1:80/x");
    // The port is part of the origin: 81 is another site than 80.
    EXPECT_EQ(RedirectTarget("http://127.0.0.1:80", "http://127.0.0.1:81/x"), std::nullopt);
}

// Answers each address from a script, and records what was asked.
class ScriptedSite {
  public:
    // Addresses are matched as exact text, query included; a second answer for the same address
    // replaces the first.
    void Answer(const std::string& url, HttpResponse response) { answers_[url] = response; }
    // With no location given, a redirect status stands for a redirect that does not say where.
    static HttpResponse Status(int status, std::string body = {}, std::string location = {}) {
        HttpResponse response;
        response.outcome = HttpResponse::Outcome::Answered;
        response.status = status;
        response.body = std::move(body);
        response.location = std::move(location);
        return response;
    }
    // For exchanges that brought no usable answer; the status, body and location are left as
    // HttpResponse sets them.
    static HttpResponse Outcome(HttpResponse::Outcome outcome, std::string reason = {}) {
        HttpResponse response;
        response.outcome = outcome;
        response.reason = std::move(reason);
        return response;
    }
    // The function returned holds a pointer to this site, so the site has to outlive the resolver
    // it is given to; the tests declare it first for that reason.
    HttpGet Get() {
        return [this](const HttpRequest& request) {
            // Recorded before the lookup, so a request for an address outside the script is
            // counted too.
            requests.push_back(request);
            const auto found = answers_.find(request.url);
            // An address missing from the script shows up in the resolver's message as HTTP status
            // 404 rather than stopping the test.
            return found == answers_.end() ? Status(404, "not found") : found->second;
        };
    }
    std::vector<HttpRequest> requests;

  private:
    std::map<std::string, HttpResponse> answers_;
};

constexpr std::string_view kSite = "https://steamcommunity.com";
std::string Url(std::string_view name) {
    return std::string(kSite) + "/id/" + std::string(name) + "/?xml=1";
}

TEST(ProfileNameResolver, AsksTheSiteOncePerNameAndReadsTheAnswer) {
    ScriptedSite site;
    site.Answer(Url("rabscuttle"), ScriptedSite::Status(200, std::string(kProfile)));
    site.Answer(Url("nobody"), ScriptedSite::Status(200, std::string(kNoProfile)));
    ProfileNameResolver resolver(std::string(kSite), false, site.Get(), std::chrono::seconds(10));

    // Six lookups, two requests: that no profile has a name is remembered just as a found profile
    // is.
    for (int i = 0; i < 3; ++i) {
        const Resolution& found = resolver.Resolve("rabscuttle");
        EXPECT_TRUE(found.ok()) << found.problem;
        EXPECT_EQ(found.steam_id64, kId);
        EXPECT_EQ(resolver.Resolve("nobody").problem, "no profile is named nobody");
    }
    ASSERT_EQ(site.requests.size(), 2u);
    const HttpRequest& first = site.requests[0];
    EXPECT_EQ(first.url, "https://steamcommunity.com/id/rabscuttle/?xml=1");
    EXPECT_FALSE(first.local_test_server);
    EXPECT_EQ(first.max_body, std::size_t{1} << 20);
    // The request may carry a little less than the resolver's 10 seconds, but never more.
    EXPECT_LE(first.timeout, std::chrono::seconds(10));
    EXPECT_GT(first.timeout, std::chrono::seconds(9));

    // The site does not tell names apart by the case of their letters: each is asked once.
    for (const std::string_view name : {"Rabscuttle", "RABSCUTTLE", "rabSCUTTLE"}) {
        EXPECT_EQ(resolver.Resolve(name).steam_id64, kId) << name;
    }
    EXPECT_EQ(resolver.Resolve("NoBody").problem, "no profile is named nobody");
    EXPECT_EQ(site.requests.size(), 2u);
}

// "three" takes exactly the three redirects allowed: to two, to one, then to the profile, which
// makes four requests. "four" puts one more in front, so the redirect from one is its fourth and
// the profile is not asked for. The script mixes 301, 302, 307 and 308, and a location that is a
// path with full addresses.
TEST(ProfileNameResolver, FollowsAtMostThreeRedirectsWithinTheSite) {
    ScriptedSite site;
    const std::string profile = "https://steamcommunity.com/profiles/76561197960287930/?xml=1";
    site.Answer(Url("three"), ScriptedSite::Status(302, {}, Url("two")));
    site.Answer(Url("two"), ScriptedSite::Status(301, {}, "/id/one/?xml=1"));
    site.Answer(Url("one"), ScriptedSite::Status(307, {}, profile));
    site.Answer(profile, ScriptedSite::Status(200, std::string(kProfile)));
    site.Answer(Url("four"), ScriptedSite::Status(308, {}, Url("three")));
    site.Answer(Url("away"), ScriptedSite::Status(302, {}, "https://example.com/id/x/?xml=1"));
    site.Answer(Url("nowhere"), ScriptedSite::Status(302));
    ProfileNameResolver resolver(std::string(kSite), false, site.Get(), std::chrono::seconds(10));

    EXPECT_EQ(resolver.Resolve("three").steam_id64, kId);
    EXPECT_EQ(site.requests.size(), 4u);
    site.requests.clear();
    EXPECT_EQ(resolver.Resolve("four").problem,
              "steamcommunity.com redirected the request more than 3 times; not followed");
    // Three, two and one are requested again here: the result remembered for the name "three" does
    // not shorten a redirect chain passing through its address.
    EXPECT_EQ(site.requests.size(), 4u);
    for (const auto& [name, problem] :
         {std::pair{"away", " redirected the request to another site; not followed"},
          std::pair{"nowhere", " redirected the request without saying where; not followed"}}) {
        site.requests.clear();
        EXPECT_EQ(resolver.Resolve(name).problem, std::string("steamcommunity.com") + problem);
        // One request each: the refused location is never asked for.
        ASSERT_EQ(site.requests.size(), 1u);
    }
}

TEST(ProfileNameResolver, GivesEachFailureItsOwnMessage) {
    using O = HttpResponse::Outcome;
    ScriptedSite site;
    site.Answer(Url("slow"), ScriptedSite::Outcome(O::TimedOut));
    // The reason is cleaned before it is shown: the escape byte becomes a visible \e, and the line
    // break and full stop at the end are dropped.
    site.Answer(Url("closed"),
                ScriptedSite::Outcome(O::CannotConnect, "Connection \x1b[31mrefused\r\n."));
    // Cut to 199 characters and an ellipsis, whose three UTF-8 bytes are spelled out in the
    // expected text.
    site.Answer(Url("broken"), ScriptedSite::Outcome(O::Failed, std::string(300, 'x')));
    site.Answer(Url("large"), ScriptedSite::Outcome(O::TooLarge));
    site.Answer(Url("garbage"), ScriptedSite::Status(200, "\x1b]0;owned\x07 76561197960287930"));
    // The body is a good profile, so this shows that the status is judged before the body is
    // believed.
    site.Answer(Url("busy"), ScriptedSite::Status(503, std::string(kProfile)));
    ProfileNameResolver resolver(std::string(kSite), false, site.Get(), std::chrono::seconds(7));

    const std::string unexpected = "steamcommunity.com's answer is not the expected profile XML: ";
    EXPECT_EQ(resolver.Resolve("slow").problem,
              "steamcommunity.com did not answer within 7 seconds");
    EXPECT_EQ(resolver.Resolve("closed").problem,
              "could not connect to steamcommunity.com: Connection \\e[31mrefused");
    EXPECT_EQ(resolver.Resolve("broken").problem, "the connection to steamcommunity.com failed: " +
                                                      std::string(199, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(resolver.Resolve("large").problem, unexpected + "it is larger than 1 MiB");
    EXPECT_EQ(resolver.Resolve("garbage").problem,
              unexpected + "it is not well-formed XML: text outside the root element");
    EXPECT_EQ(resolver.Resolve("busy").problem, unexpected + "HTTP status 503");
    // Six names, six requests: no failure is tried again by itself.
    EXPECT_EQ(site.requests.size(), 6u);
}

TEST(ProfileNameResolver, AsksNothingMoreAfterTooManyRequests) {
    ScriptedSite site;
    site.Answer(Url("first"), ScriptedSite::Status(429));
    // A good answer lies ready, so if the resolver asked for this name after the 429, the lookup
    // would succeed and the test would fail.
    site.Answer(Url("second"), ScriptedSite::Status(200, std::string(kProfile)));
    ProfileNameResolver resolver(std::string(kSite), false, site.Get(), std::chrono::seconds(10));
    EXPECT_EQ(resolver.Resolve("first").problem,
              "steamcommunity.com refused the request as one too many (HTTP 429); try again "
              "later");
    EXPECT_EQ(resolver.Resolve("second").problem,
              "steamcommunity.com refused an earlier request of this run as one too many (HTTP "
              "429); try again later");
    EXPECT_EQ(site.requests.size(), 1u);
}

TEST(ProfileNameResolver, SpeaksPlainHttpOnlyToTheLoopbackServer) {
    ScriptedSite site;
    // Dereferenced unchecked, so the address has to be one that LoopbackOrigin accepts.
    const std::string origin = *LoopbackOrigin("http://127.0.0.1:8080");
    site.Answer(origin + "/id/local/?xml=1", ScriptedSite::Status(200, std::string(kNoProfile)));
    ProfileNameResolver resolver(origin, true, site.Get(), std::chrono::seconds(1));
    EXPECT_EQ(resolver.Resolve("local").problem, "no profile is named local");
    ASSERT_EQ(site.requests.size(), 1u);
    EXPECT_TRUE(site.requests[0].local_test_server);
    // Not in the script, hence the 404. The message names the server by host and port, without the
    // scheme.
    EXPECT_EQ(resolver.Resolve("other").problem,
              "127.0.0.1:8080's answer is not the expected profile XML: HTTP status 404");
}

}  // namespace
}  // namespace vessmark
