// The readers of --resolve's outside text, chosen by the first byte: steamcommunity.com's
// XML answer, a profile name in an input line, the test server's address and a
// redirect's Location. Each either yields what it promises or says why not; a crash, a
// sanitizer report or a broken promise is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "community/community_xml.h"
#include "community/profile_names.h"
#include "convert/read_id.h"

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view input) {
    std::fprintf(stderr, "fuzz_community: %.*s (input of %zu bytes)\n",
                 static_cast<int>(what.size()), what.data(), input.size());
    std::abort();
}

bool HasControl(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return true;
        }
    }
    return false;
}

void CheckAnswer(std::string_view xml) {
    using Kind = vessmark::CommunityAnswer::Kind;
    const vessmark::CommunityAnswer answer = vessmark::ReadCommunityAnswer(xml);
    switch (answer.kind) {
        case Kind::Profile:
            if (!answer.problem.empty()) Fail("a profile with a problem", xml);
            if ((answer.steam_id64 >> 32) != 0x01100001 || (answer.steam_id64 & 0xFFFFFFFF) == 0) {
                Fail("a profile whose id is not an individual's", xml);
            }
            // Never an id guessed: its digits are in the answer.
            if (xml.find(std::to_string(answer.steam_id64)) == std::string_view::npos) {
                Fail("an id that is not in the answer", xml);
            }
            break;
        case Kind::NoProfile:
            if (xml.find("<error") == std::string_view::npos) Fail("an error without <error", xml);
            break;
        case Kind::Unexpected:
            if (answer.problem.empty() || answer.steam_id64 != 0) {
                Fail("an unexpected answer without its reason, or with an id", xml);
            }
            break;
    }

    // Any text that XML allows in a CDATA section leaves a profile around it readable.
    if (xml.find("]]>") == std::string_view::npos && !HasControl(xml)) {
        const std::string wrapped =
            "<profile><steamID64>76561197960287930</steamID64><summary><![CDATA[" +
            std::string(xml) + "]]></summary></profile>";
        const vessmark::CommunityAnswer around = vessmark::ReadCommunityAnswer(wrapped);
        if (around.kind != Kind::Profile || around.steam_id64 != 76561197960287930u) {
            Fail("a CDATA section spoiled a profile", xml);
        }
    }
}

void CheckName(std::string_view text) {
    const vessmark::ProfileNameMatch match = vessmark::MatchProfileName(text);
    if (!match.matched) {
        if (!match.name.empty() || !match.reason.empty()) Fail("a name from no match", text);
        return;
    }
    if (match.name.empty() == match.reason.empty()) Fail("both or neither name and reason", text);
    if (match.name.empty()) return;
    if (match.name.size() < 2 || match.name.size() > 32) Fail("a name of a bad length", text);
    for (const char c : match.name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed) Fail("a name with a character Steam never gives", text);
    }
}

void CheckOrigin(std::string_view text) {
    const auto origin = vessmark::LoopbackOrigin(text);
    if (!origin) return;
    const std::string_view o = *origin;
    if (o.rfind("http://127.0.0.1:", 0) != 0 && o.rfind("http://[::1]:", 0) != 0) {
        Fail("an origin that is not loopback", text);
    }
    if (text.rfind(o, 0) != 0) Fail("an origin that is not the text's", text);
}

void CheckRedirect(std::string_view location) {
    constexpr std::string_view kOrigin = "https://steamcommunity.com";
    const auto target = vessmark::RedirectTarget(kOrigin, location);
    if (!target) return;
    std::string lower = *target;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower.rfind("https://steamcommunity.com/", 0) != 0) Fail("a target off the site", location);
    for (const char c : lower) {
        if (c <= ' ' || c > '~' || c == '\\') Fail("a target with a byte to misread", location);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            CheckAnswer(text);
            break;
        case 1:
            CheckName(text);
            break;
        case 2:
            CheckOrigin(text);
            break;
        default:
            CheckRedirect(text);
            break;
    }
    return 0;
}
