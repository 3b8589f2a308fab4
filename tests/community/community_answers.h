#pragma once
// steamcommunity.com's answers, as its profile XML and its error answer are shaped, for
// the tests of the reader and of the resolver.

#include <cstdint>
#include <string_view>

namespace vessmark::community_answers {

inline constexpr std::uint64_t kId = 76561197960287930u;

// The shape of a real answer: declaration, CDATA, attributes, nested lists, entities.
inline constexpr std::string_view kProfile =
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

inline constexpr std::string_view kNoProfile =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<response><error><![CDATA[The specified profile could not be found.]]></error></response>)";

}  // namespace vessmark::community_answers
