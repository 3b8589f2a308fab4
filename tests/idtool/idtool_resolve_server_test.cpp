// --resolve over a real socket: the platform's HTTP client (libcurl here, WinHTTP under
// Wine), the resolver and the built vessmark-id against community_server.py, which runs
// this program with VESSMARK_COMMUNITY_URL naming it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "community/http.h"
#include "community/profile_names.h"
#include "run_program.h"

namespace vessmark {
namespace {

using namespace std::chrono_literals;

// An unset variable is read as empty text, since getenv returns null for it and a std::string
// cannot be built from null. A value that LoopbackOrigin turns down comes back as an empty string,
// so callers test empty() and nothing else.
std::string LoopbackFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    const auto origin = LoopbackOrigin(value ? value : "");
    return origin ? *origin : std::string();
}

// Goes straight to the platform's client, with no resolver between. Leave local true for the test
// server's plain http; the HTTPS test passes false to have the same address refused.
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
    // EXPECT, not ASSERT: a fatal assertion needs a function returning void. After a failure the
    // body is still returned and compared by the caller.
    EXPECT_EQ(response.outcome, HttpResponse::Outcome::Answered) << response.reason;
    return response.body;
}

// The server keeps one log for all tests, and SetUp clears it, so what ServerLog returns belongs
// to the running test alone. Tests sharing a server must therefore not run side by side.
class ResolveServer : public ::testing::Test {
  protected:
    void SetUp() override {
        origin_ = LoopbackFromEnvironment("VESSMARK_COMMUNITY_URL");
        // Fatal, because substr(7) on an empty origin would throw std::out_of_range.
        ASSERT_FALSE(origin_.empty()) << "run through community_server.py";
        host_ = origin_.substr(7);
        ASSERT_EQ(Get(origin_ + "/reset").status, 200);
    }
    std::string origin_;
    std::string host_;
};

TEST_F(ResolveServer, GivesEveryAnswerItsResultAndAsksEachNameOnce) {
    // The 2 seconds reappear in the text expected for "slow"; change both together.
    ProfileNameResolver resolver(origin_, true, PlatformHttpGet, 2s);
    const std::string unexpected = host_ + "'s answer is not the expected profile XML: ";
    // "moved" redirects to rabscuttle's page, so the log's second rabscuttle line comes from
    // following it and not from asking for the name again. "busy" stands last because a 429 ends
    // the asking: a new name after it would get another message, as the batch test shows.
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
    // The second round must give the same results from memory, failures included, and even after
    // the 429. The log would show a second request for any name.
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
    // The server would answer this http address if the request went out. The empty log below
    // proves that it was stopped before sending, not that an answer was thrown away.
    const HttpResponse response = Get(origin_ + "/id/rabscuttle/?xml=1", false);
    EXPECT_NE(response.outcome, HttpResponse::Outcome::Answered);
    EXPECT_FALSE(response.reason.empty());
    EXPECT_EQ(ServerLog(origin_), "");
}

TEST_F(ResolveServer, ReachesTheServerOnIpv6Loopback) {
    const std::string origin6 = LoopbackFromEnvironment("VESSMARK_COMMUNITY_URL6");
    // A machine without ::1 is no failure of the program, so the test is skipped.
    if (origin6.empty()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    ProfileNameResolver resolver(origin6, true, PlatformHttpGet, 5s);
    const Resolution& result = resolver.Resolve("rabscuttle");
    EXPECT_EQ(result.problem, "");
    EXPECT_EQ(result.steam_id64, 76561197960287930u);
    // The log is read through origin_, while the request went to the IPv6 address: both lead to
    // the same server and the same log.
    EXPECT_EQ(ServerLog(origin_), "/id/rabscuttle/?xml=1\n");
}

TEST_F(ResolveServer, SaysWhyItCouldNotConnect) {
    const std::string closed = LoopbackFromEnvironment("VESSMARK_CLOSED_URL");
    ASSERT_FALSE(closed.empty());
    ProfileNameResolver resolver(closed, true, PlatformHttpGet, 5s);
    const std::string problem = resolver.Resolve("rabscuttle").problem;
    const std::string start = "could not connect to " + closed.substr(7) + ": ";
    // Compares the start alone, since the reason after it is the system's own text and differs by
    // platform. substr shortens its count to fit, so a shorter message fails the comparison
    // instead of throwing.
    EXPECT_EQ(problem.substr(0, start.size()), start) << problem;
    EXPECT_GT(problem.size(), start.size()) << "the system's reason is missing";
}

TEST_F(ResolveServer, TheProgramResolvesABatchAskingEachNameOnce) {
    const ProgramResult result =
        RunIdToolProgram({"--resolve", "--timeout", "2", "--field", "id64"},
                         "id/rabscuttle\n"
                         "https://steamcommunity.com/id/nobody/\n"
                         "steamcommunity.com/id/garbage\n"
                         "76561197960287930\n"
                         "www.steamcommunity.com/id/rabscuttle/?l=english\n"
                         "id/x\n"
                         "id/huge\n"
                         "id/slow\n"
                         "id/away\n"
                         "id/busy\n"
                         "id/moved\n");
    // One unresolved line is enough for exit code 1, though others were answered.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out,
              "76561197960287930\n\n\n76561197960287930\n76561197960287930\n\n\n\n\n\n\n");
    const std::string unresolved = "' was not resolved: ";
    const std::string unexpected = host_ + "'s answer is not the expected profile XML: ";
    EXPECT_EQ(
        result.err,
        "vessmark-id: line 2: 'https://steamcommunity.com/id/nobody/" + unresolved +
            "no profile is named nobody\n"
            "vessmark-id: line 3: 'steamcommunity.com/id/garbage" +
            unresolved + unexpected +
            "it is not well-formed XML: text outside the root element\n"
            "vessmark-id: line 6: 'id/x' is not a Steam account id: a profile name has 2 to 32 "
            "letters, digits, '_' or '-'\n"
            "vessmark-id: line 7: 'id/huge" +
            unresolved + unexpected +
            "it is larger than 1 MiB\n"
            "vessmark-id: line 8: 'id/slow" +
            unresolved + host_ +
            " did not answer within 2 seconds\n"
            "vessmark-id: line 9: 'id/away" +
            unresolved + host_ +
            " redirected the request to another site; not followed\n"
            "vessmark-id: line 10: 'id/busy" +
            unresolved + host_ +
            " refused the request as one too many (HTTP 429); try again later\n"
            "vessmark-id: line 11: 'id/moved" +
            unresolved + host_ +
            " refused an earlier request of this run as one too many (HTTP 429); try again "
            "later\n");
    // Each name once, in the order met; nothing after the 429.
    EXPECT_EQ(ServerLog(origin_),
              "/id/rabscuttle/?xml=1\n/id/nobody/?xml=1\n/id/garbage/?xml=1\n/id/huge/?xml=1\n"
              "/id/slow/?xml=1\n/id/away/?xml=1\n/id/busy/?xml=1\n");

    // An argument gives the whole table of the account found.
    const ProgramResult table = RunIdToolProgram({"--resolve", "id/rabscuttle"});
    EXPECT_EQ(table.exit_code, 0) << table.err;
    // 76561197960287930 less the base 76561197960265728 is 22202, the account number. The log was
    // compared before this run, which asks for rabscuttle once more.
    const std::string head = "UIDx32       22202\nUIDx64       76561197960287930\n";
    EXPECT_EQ(table.out.substr(0, head.size()), head);
}

TEST_F(ResolveServer, WithoutResolveTheProgramSendsNothing) {
    const std::string needs =
        "' is not a Steam account id: a /id/ address is a profile's chosen "
        "name; --resolve looks it up on steamcommunity.com\n";
    ProgramResult result = RunIdToolProgram(
        {"--field", "id64"}, "id/rabscuttle\nhttps://steamcommunity.com/id/rabscuttle\n22202\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "\n\n76561197960287930\n");
    EXPECT_EQ(result.err, "vessmark-id: line 1: 'id/rabscuttle" + needs +
                              "vessmark-id: line 2: 'https://steamcommunity.com/id/rabscuttle" +
                              needs);
    // As an argument with the default table, a rejected id leaves standard output empty; there is
    // no placeholder line as with --field.
    result = RunIdToolProgram({"https://steamcommunity.com/id/rabscuttle/"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    result = RunIdToolProgram({"--timeout", "5", "id/rabscuttle"});
    EXPECT_EQ(result.exit_code, 2);
    const std::string usage = "\nTry 'vessmark-id --help' for more information.\n";
    EXPECT_EQ(result.err, "vessmark-id: --timeout is for --resolve" + usage);
    // 0 and 601 lie just outside the range 1 to 600; the others are not whole numbers. The =
    // spelling lets the empty value reach the option.
    for (const std::string bad : {"0", "601", "1.5", "x", ""}) {
        result = RunIdToolProgram({"--resolve", "--timeout=" + bad, "id/rabscuttle"});
        EXPECT_EQ(result.exit_code, 2) << bad;
        EXPECT_EQ(result.err,
                  "vessmark-id: --timeout must be a whole number of seconds from 1 to 600" + usage)
            << bad;
    }
    // Covers all the runs above, so the usage errors given with --resolve must also be found
    // before anything is sent.
    EXPECT_EQ(ServerLog(origin_), "");
}

// Sets an environment variable for the programs this test starts, and puts it back.
class ScopedVariable {
  public:
    // Keeps the name's pointer and not a copy, so the name must outlive the object; a string
    // literal does. The old value is copied before Set, which may invalidate what getenv returned.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    // A copy would put the old value back a second time, perhaps over a newer one.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void Set(const std::string& value) {
#ifdef _WIN32
        _putenv_s(name_, value.c_str());
#else
        // The 1 replaces an existing value; with 0 the server's own address would stay in force.
        setenv(name_, value.c_str(), 1);
#endif
    }
    const char* name_;
    std::string old_;
};

TEST_F(ResolveServer, TheProgramTakesNoServerButALoopbackOne) {
    // Each value misses the accepted form in one way: another loopback address, https, and a host
    // name in place of the numeric address.
    for (const std::string other :
         {"http://127.0.0.2:80", "https://127.0.0.1:443", "http://localhost:80"}) {
        // Declared before the run, so it holds while the program starts, and undone at the end of
        // each turn, so the next test's SetUp finds the real server again.
        const ScopedVariable url("VESSMARK_COMMUNITY_URL", other);
        const ProgramResult result = RunIdToolProgram({"--resolve", "id/rabscuttle"});
        EXPECT_EQ(result.exit_code, 2) << other;
        EXPECT_EQ(result.err,
                  "vessmark-id: VESSMARK_COMMUNITY_URL may only name a test server on this "
                  "computer: http://127.0.0.1:PORT or http://[::1]:PORT\n");
    }
}

}  // namespace
}  // namespace vessmark
