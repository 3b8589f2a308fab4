// Profile names: recognising them, reading steamcommunity.com's XML answer, and the
// resolver's rules (one request per name, redirects, failures) over a scripted site.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "idtool/community_xml.h"
#include "idtool/profile_names.h"

namespace vessmark {
namespace {

using Kind = CommunityAnswer::Kind;

constexpr std::uint64_t kId = 76561197960287930u;

// The shape of a real answer: declaration, CDATA, attributes, nested lists, entities.
constexpr std::string_view kProfile =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><profile>
	<steamID64>76561197960287930</steamID64>
	<steamID><![CDATA[Rabscuttle <&> ]]></steamID>
	<onlineState>offline</onlineState>
	<privacyState>public</privacyState>
	<summary>Tom &amp; Jerry &#x263A; &#9731; &lt;b&gt;</summary>
	<groups>
		<group isPrimary="1" note='a &quot;b&quot;'>
			<groupID64>103582791429521412</groupID64>
		</group>
	</groups>
	<!-- a comment -->
</profile>
)";

constexpr std::string_view kNoProfile =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<response><error><![CDATA[The specified profile could not be found.]]></error></response>)";

std::string Nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return "<profile><steamID64>76561197960287930</steamID64>" + xml + "</profile>";
}

TEST(CommunityAnswer, ReadsTheProfileAndTheErrorAnswers) {
    CommunityAnswer answer = ReadCommunityAnswer(kProfile);
    EXPECT_EQ(answer.kind, Kind::Profile) << answer.problem;
    EXPECT_EQ(answer.steam_id64, kId);

    answer = ReadCommunityAnswer(kNoProfile);
    EXPECT_EQ(answer.kind, Kind::NoProfile) << answer.problem;

    // Byte-order mark, comments around the root, white space inside the number.
    answer = ReadCommunityAnswer(
        "\xEF\xBB\xBF<!-- x --><profile><steamID64>\n 76561197960287930 \n</steamID64>"
        "</profile><!-- y -->\n");
    EXPECT_EQ(answer.kind, Kind::Profile) << answer.problem;
    EXPECT_EQ(answer.steam_id64, kId);

    // Sixteen levels below the root are allowed, seventeen are not.
    EXPECT_EQ(ReadCommunityAnswer(Nested(15)).kind, Kind::Profile);
    EXPECT_EQ(ReadCommunityAnswer(Nested(16)).problem, "its elements nest deeper than 16");
}

TEST(CommunityAnswer, RefusesEverythingElseSayingWhy) {
    const std::string id = "<steamID64>76561197960287930</steamID64>";
    const auto profile = [](const std::string& inside) {
        return "<profile>" + inside + "</profile>";
    };
    const struct {
        std::string xml;
        std::string_view problem;
    } cases[] = {
        {"", "it is not XML: no root element"},
        {"  \n", "it is not XML: no root element"},
        {"76561197960287930", "it is not well-formed XML: text outside the root element"},
        {"<html><body>76561197960287930</body></html>",
         "it is XML, but neither a profile nor an error"},
        {"<response><message>busy</message></response>",
         "it is XML, but neither a profile nor an error"},
        {profile("<steamID>x</steamID>"), "the profile has no steamID64"},
        {profile("<x>" + id + "</x>"), "the profile has no steamID64"},
        {profile(id + id), "the profile has more than one steamID64"},
        {profile("<steamID64><![CDATA[76561197960287930]]></steamID64>"),
         "its steamID64 is not a number"},
        {profile("<steamID64>7656119796028793&#48;</steamID64>"), "its steamID64 is not a number"},
        {profile("<steamID64>76561197960287930<b/></steamID64>"), "its steamID64 is not a number"},
        {profile("<steamID64/>"), "its steamID64 is not a number"},
        {profile("<steamID64></steamID64>"), "its steamID64 is not a number"},
        {profile("<steamID64>7656119796028793O</steamID64>"), "its steamID64 is not a number"},
        {profile("<steamID64>-76561197960287930</steamID64>"), "its steamID64 is not a number"},
        {profile("<steamID64>176561197960287930000</steamID64>"), "its steamID64 is not a number"},
        // A group, account 0, a console instance, a number past 64 bits.
        {profile("<steamID64>103582791429521412</steamID64>"),
         "its steamID64 is not an individual account's id in the public universe"},
        {profile("<steamID64>76561197960265728</steamID64>"),
         "its steamID64 is not an individual account's id in the public universe"},
        {profile("<steamID64>76561202255233025</steamID64>"),
         "its steamID64 is not an individual account's id in the public universe"},
        {profile("<steamID64>18446744073709551616</steamID64>"),
         "its steamID64 is not an individual account's id in the public universe"},
        {"<profile>" + id, "it is not well-formed XML: it ends inside an element"},
        {"<profile>" + id + "</profile", "it is not well-formed XML: a broken tag"},
        {profile("<steamID64>76561197960287930</steamid64>"),
         "it is not well-formed XML: an end tag does not match its start tag"},
        {"<!DOCTYPE p [<!ENTITY a \"aaaa\">]>" + profile(id), "it has a document type declaration"},
        {profile("<?php x ?>" + id), "it has a processing instruction"},
        {"<?xml version=\"1.0\"" + profile(id),
         "it is not well-formed XML: a broken XML declaration"},
        {profile(id + "&nbsp;"),
         "it is not well-formed XML: an unknown or broken entity or character reference"},
        {profile(id + "&#0;"),
         "it is not well-formed XML: an unknown or broken entity or character reference"},
        {profile(id + "&#xD800;"),
         "it is not well-formed XML: an unknown or broken entity or character reference"},
        {profile(id + "&#99999999;"),
         "it is not well-formed XML: an unknown or broken entity or character reference"},
        {profile(id + "&amp"),
         "it is not well-formed XML: an unknown or broken entity or character reference"},
        {profile(id + "a\x01"), "it is not well-formed XML: a control character"},
        {profile(id + std::string(1, '\0')), "it is not well-formed XML: a control character"},
        {profile(id + "]]>"), "it is not well-formed XML: ']]>' in text"},
        {profile(id + "<!-- a -- b -->"), "it is not well-formed XML: a broken comment"},
        {profile(id + "<![CDATA[x"), "it is not well-formed XML: a broken CDATA section"},
        {profile(id + "<a b=c/>"), "it is not well-formed XML: a broken attribute"},
        {profile(id + "<a b=\"<\"/>"), "it is not well-formed XML: a broken attribute"},
        {profile(id + "<a b=\"1\"c=\"2\"/>"), "it is not well-formed XML: a broken tag"},
        {profile(id + "<1a/>"), "it is not well-formed XML: a broken or overlong name"},
        {profile(id + "<" + std::string(65, 'a') + "/>"),
         "it is not well-formed XML: a broken or overlong name"},
        {profile(id) + "x", "it is not well-formed XML: text outside the root element"},
        {profile(id) + profile(id), "it is not well-formed XML: text outside the root element"},
        {"</profile>", "it is not well-formed XML: a broken tag"},
        {profile(id) + std::string(kMaxCommunityAnswerBytes, ' '), "it is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const CommunityAnswer answer = ReadCommunityAnswer(c.xml);
        EXPECT_EQ(answer.kind, Kind::Unexpected) << c.xml.substr(0, 200);
        EXPECT_EQ(answer.problem, c.problem) << c.xml.substr(0, 200);
        EXPECT_EQ(answer.steam_id64, 0u);
    }
}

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

TEST(ProfileName, FollowsRedirectsOnlyWithinTheSite) {
    constexpr std::string_view origin = "https://steamcommunity.com";
    EXPECT_EQ(RedirectTarget(origin, "/profiles/76561197960287930/?xml=1"),
              "https://steamcommunity.com/profiles/76561197960287930/?xml=1");
    EXPECT_EQ(RedirectTarget(origin, "https://steamcommunity.com/id/b/?xml=1"),
              "https://steamcommunity.com/id/b/?xml=1");
    EXPECT_EQ(RedirectTarget(origin, "HTTPS://SteamCommunity.com/id/b"),
              "HTTPS://SteamCommunity.com/id/b");
    for (const std::string_view refused :
         {"", "//example.com/id/b", "https://example.com/id/b", "http://steamcommunity.com/id/b",
          "https://steamcommunity.com", "https://steamcommunity.com.example.com/",
          "https://steamcommunity.com@example.com/", "https://steamcommunity.com:444/id/b",
          "/\\example.com/", "/id/b c", "/id/\x7F", "id/b", "javascript:x"}) {
        EXPECT_EQ(RedirectTarget(origin, refused), std::nullopt) << refused;
    }
    EXPECT_EQ(RedirectTarget(origin, "/" + std::string(2048, 'a')), std::nullopt);
    EXPECT_EQ(RedirectTarget("http://127.0.0.1:80", "http://127.0.0.1:80/x"),
              "http://127.0.0.1:80/x");
    EXPECT_EQ(RedirectTarget("http://127.0.0.1:80", "http://127.0.0.1:81/x"), std::nullopt);
}

// Answers each address from a script, and records what was asked.
class ScriptedSite {
  public:
    void Answer(const std::string& url, HttpResponse response) { answers_[url] = response; }
    static HttpResponse Status(int status, std::string body = {}, std::string location = {}) {
        HttpResponse response;
        response.outcome = HttpResponse::Outcome::Answered;
        response.status = status;
        response.body = std::move(body);
        response.location = std::move(location);
        return response;
    }
    static HttpResponse Outcome(HttpResponse::Outcome outcome, std::string reason = {}) {
        HttpResponse response;
        response.outcome = outcome;
        response.reason = std::move(reason);
        return response;
    }
    HttpGet Get() {
        return [this](const HttpRequest& request) {
            requests.push_back(request);
            const auto found = answers_.find(request.url);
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
    EXPECT_LE(first.timeout, std::chrono::seconds(10));
    EXPECT_GT(first.timeout, std::chrono::seconds(9));

    // Names are kept as written: Steam's own rules for case are not this program's to guess.
    EXPECT_EQ(resolver.Resolve("Rabscuttle").problem,
              "steamcommunity.com's answer is not the expected profile XML: HTTP status 404");
    EXPECT_EQ(site.requests.size(), 3u);
}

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
    EXPECT_EQ(site.requests.size(), 4u);
    for (const std::string_view name : {"away", "nowhere"}) {
        site.requests.clear();
        EXPECT_EQ(resolver.Resolve(name).problem,
                  "steamcommunity.com redirected the request to another site; not followed");
        ASSERT_EQ(site.requests.size(), 1u);
    }
}

TEST(ProfileNameResolver, GivesEachFailureItsOwnMessage) {
    using O = HttpResponse::Outcome;
    ScriptedSite site;
    site.Answer(Url("slow"), ScriptedSite::Outcome(O::TimedOut));
    site.Answer(Url("closed"),
                ScriptedSite::Outcome(O::CannotConnect, "Connection \x1b[31mrefused\r\n."));
    site.Answer(Url("broken"), ScriptedSite::Outcome(O::Failed, std::string(300, 'x')));
    site.Answer(Url("large"), ScriptedSite::Outcome(O::TooLarge));
    site.Answer(Url("garbage"), ScriptedSite::Status(200, "\x1b]0;owned\x07 76561197960287930"));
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
    EXPECT_EQ(site.requests.size(), 6u);
}

TEST(ProfileNameResolver, AsksNothingMoreAfterTooManyRequests) {
    ScriptedSite site;
    site.Answer(Url("first"), ScriptedSite::Status(429));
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
    const std::string origin = *LoopbackOrigin("http://127.0.0.1:8080");
    site.Answer(origin + "/id/local/?xml=1", ScriptedSite::Status(200, std::string(kNoProfile)));
    ProfileNameResolver resolver(origin, true, site.Get(), std::chrono::seconds(1));
    EXPECT_EQ(resolver.Resolve("local").problem, "no profile is named local");
    ASSERT_EQ(site.requests.size(), 1u);
    EXPECT_TRUE(site.requests[0].local_test_server);
    EXPECT_EQ(resolver.Resolve("other").problem,
              "127.0.0.1:8080's answer is not the expected profile XML: HTTP status 404");
}

}  // namespace
}  // namespace vessmark
