// Reading steamcommunity.com's XML answer: the profile's SteamID64, the error answer,
// and everything else refused saying why.

#include "community/community_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "community_answers.h"

namespace vessmark {
namespace {

using namespace community_answers;
using Kind = CommunityAnswer::Kind;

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

}  // namespace
}  // namespace vessmark
