#pragma once
// Profile names (the NAME of steamcommunity.com/id/NAME, which convert/'s
// MatchProfileName finds in a line): only when --resolve asks for it, turning one into
// its SteamID64 by asking steamcommunity.com for the profile's XML. The network is reached
// through an HttpGet so that tests answer in its place.
//
// The folder is this lookup: the resolver (this), the strict reader of the answer
// (community_xml.h), and one HTTP GET through the platform's own client (http.h: libcurl
// opened when first needed, WinHTTP loaded from the system folder).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "community/http.h"

namespace vessmark {

inline constexpr int kMaxRedirects = 3;
inline constexpr std::chrono::seconds kDefaultResolveTimeout{10};
inline constexpr std::string_view kCommunityOrigin = "https://steamcommunity.com";
// Names a loopback test server in place of kCommunityOrigin.
inline constexpr std::string_view kCommunityUrlVariable = "VESSMARK_COMMUNITY_URL";

// The origin that VESSMARK_COMMUNITY_URL names: only "http://127.0.0.1:PORT" or
// "http://[::1]:PORT" (a trailing '/' allowed). Anything else is refused, so a test can
// never reach a real host by mistake.
std::optional<std::string> LoopbackOrigin(std::string_view value);

// The absolute address a redirect's Location leads to, when it stays on `origin`
// ("/path" or "<origin>/path"); nothing otherwise.
std::optional<std::string> RedirectTarget(std::string_view origin, std::string_view location);

struct Resolution {
    std::uint64_t steam_id64 = 0;
    std::string problem;  // why not, a whole sentence that quotes nothing of the answer
    bool ok() const { return problem.empty(); }
};

// Asks each name once per run, in whatever case its letters are written: a batch with
// repeats, or a name that failed, is answered from what the first request found. After an HTTP 429
// nothing more is asked.
class ProfileNameResolver {
  public:
    // origin is kCommunityOrigin, or a LoopbackOrigin with local_test_server.
    ProfileNameResolver(std::string origin, bool local_test_server, HttpGet get,
                        std::chrono::seconds timeout);

    const Resolution& Resolve(std::string_view name);

  private:
    Resolution Ask(std::string_view name);
    Resolution AboutSite(std::string_view what) const;

    std::string origin_;
    std::string host_;  // origin_ without its scheme, for messages
    HttpGet get_;
    std::chrono::seconds timeout_;
    bool local_;
    bool refused_ = false;
    std::unordered_map<std::string, Resolution> asked_;  // by the name in lower case
};

}  // namespace vessmark
