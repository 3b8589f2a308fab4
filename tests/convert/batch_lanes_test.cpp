// The batch with vessmark-id's lanes hooks (GUIDs and DayZ ids written as placeholders,
// their digests computed sixteen at a time and written over them) against the batch without it
// (each GUID computed as its line is converted): byte for byte the same output and messages, in the
// same order, in every format, for every lane width this CPU runs, whatever the pieces the input
// comes in and wherever the output is taken.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/batch.h"
#include "guidsearch/guidsearch.h"

namespace vessmark {
namespace {

// Lines of every kind: ids of every form and kind (other universes, instances, types),
// rejected lines, one overlong, blanks, comments, GUIDs, CR LF ends; more than a few
// groups of sixteen, so that groups fill and a last one is left part filled.
std::string MixedInput() {
    static constexpr std::string_view kFixed[] = {
        "STEAM_0:1:6114628",
        "[U:1:12229257]",
        "1:6114628",
        "qpn-pmn",
        "ALQF4-BYCA",
        "https://steamcommunity.com/profiles/76561197972494985",
        "103582791429521412",                            // a clan
        "[g:1:4]",                                       // a clan in Steam3
        "[A:1:5:7]",                                     // an anonymous game server
        "76561197960265728",                             // account 0: rejected
        "76561202255233023",                             // account 2^32 - 1
        "72057598332895233",                             // an individual of the invalid universe
        "144115192370823169",                            // the beta universe
        "76561202255233024",                             // one past the public individuals
        "8d3cb34e5ac9dc18d1971fa3378d3c0c",              // a GUID
        "4fc867abf98b934e9e7eeaf15170258c",              // account 0's GUID
        "8d3cb34e5ac9dc18d1971fa3378d3c0",               // one digit short of a GUID
        "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=",  // a DayZ id
        "https://steamcommunity.com/id/someone",
        "not an id",
        "\t 12229257  ",
        "# a comment",
        "",
        "18446744073709551615",
        "0",
    };
    std::mt19937_64 random(26);
    std::string text;
    for (int line = 0; line < 400; ++line) {
        switch (random() % 4) {
            case 0:
                text.append(kFixed[random() % std::size(kFixed)]);
                break;
            case 1:  // a public individual, most of a long batch
                text.append(std::to_string(76561197960265728ULL + (random() >> 32)));
                break;
            case 2: {  // any universe, type and instance
                const std::uint64_t id = random();
                text.append(std::to_string(id & 0x07FF'FFFF'FFFF'FFFFULL));
                break;
            }
            default:  // an individual of another instance or universe
                text.append(std::to_string((std::uint64_t{random() % 5} << 56) |
                                           (std::uint64_t{1} << 52) |
                                           (std::uint64_t{random() % 5} << 32) | (random() >> 32)));
                break;
        }
        text.append(line % 7 == 0 ? "\r\n" : "\n");
        if (line == 200) text.append(std::string(70000, '7')).append("\n");
    }
    text.append("76561197972494985");  // a last line without its end
    return text;
}

struct Run {
    ConvertOptions options;
    std::optional<GuidLanes> lanes;  // the hook's; nothing: no hook
    std::size_t piece;               // the input fed this many bytes at a time
    std::size_t drain_size;
};

// Everything the batch hands out, in order: output taken at each drain and after each
// piece (where vessmark-id writes it before its next read), messages marked.
std::string Transcript(std::string_view input, const Run& run) {
    std::string transcript;
    BatchHooks hooks;
    hooks.drain = [&](std::string& output, std::string& messages) {
        transcript.append(output).append("<messages>").append(messages);
        output.clear();
        messages.clear();
    };
    hooks.drain_size = run.drain_size;
    if (run.lanes) {
        hooks.guid_digests = [lanes = *run.lanes](std::span<const std::uint64_t> ids,
                                                  std::span<GuidBytes> digests) {
            EXPECT_LE(ids.size(), kGuidGroup);
            GuidDigests(lanes, ids, digests);
        };
        hooks.dayz_digests = [lanes = *run.lanes](std::span<const std::uint64_t> ids,
                                                  std::span<DayzBytes> digests) {
            EXPECT_LE(ids.size(), kGuidGroup);
            DayzDigests(lanes, ids, digests);
        };
    }
    TextConverter converter(run.options, std::move(hooks));
    for (std::size_t at = 0; at < input.size(); at += run.piece) {
        converter.Feed(input.substr(at, run.piece));
        std::string& output = converter.result().output;
        transcript.append(output).append("<read>");
        output.clear();
    }
    converter.Finish();
    transcript.append(converter.result().output)
        .append("<end>")
        .append(converter.result().messages);
    return transcript;
}

TEST(BatchLanes, WritesWhatTheBatchWithoutLanesWrites) {
    const std::string input = MixedInput();
    const ConvertOptions formats[] = {
        {OutputFormat::Field, IdField::Guid, {}}, {OutputFormat::Field, IdField::Id64, {}},
        {OutputFormat::Field, IdField::Dayz, {}}, {OutputFormat::Json, IdField::Guid, {}},
        {OutputFormat::Csv, IdField::Guid, {}},   {OutputFormat::Table, IdField::Guid, {}},
    };
    for (const ConvertOptions& options : formats) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{17}, std::size_t{4096}, input.size()}) {
            for (const std::size_t drain_size :
                 {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 16}) {
                const std::string without =
                    Transcript(input, {options, std::nullopt, piece, drain_size});
                ASSERT_TRUE(without.find("8d3cb34e5ac9dc18d1971fa3378d3c0c") != std::string::npos ||
                            without.find("zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=") !=
                                std::string::npos)
                    << "account 12229257's GUID or DayZ id, written out";
                for (const GuidLanes lanes : SupportedGuidLanes()) {
                    ASSERT_EQ(Transcript(input, {options, lanes, piece, drain_size}), without)
                        << InfoOf(options.format).suffix << " " << InfoOf(options.field).name
                        << ", " << GuidLanesName(lanes) << ", pieces of " << piece
                        << ", drained at " << drain_size;
                }
            }
        }
    }
}

// --find-guids: the GUID and DayZ lines answered from the search, the other lines hashed in
// lanes.
TEST(BatchLanes, AnswersGuidLinesAsTheBatchWithoutLanes) {
    const std::string input = MixedInput();
    const auto convert = [&](const ConvertOptions& options, bool lanes) {
        GuidBatch batch;
        batch.Feed(input);
        batch.Finish();
        BatchHooks hooks;
        if (lanes) {
            hooks.guid_digests = [](std::span<const std::uint64_t> ids,
                                    std::span<GuidBytes> digests) {
                GuidDigests(DefaultGuidLanes(), ids, digests);
            };
            hooks.dayz_digests = [](std::span<const std::uint64_t> ids,
                                    std::span<DayzBytes> digests) {
                DayzDigests(DefaultGuidLanes(), ids, digests);
            };
        }
        BatchConverter converter(options, std::move(hooks));
        converter.Header();
        // Every other GUID found, as account 12229257, 0 or nothing.
        std::vector<std::optional<AccountNumber>> accounts(batch.guids().size());
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            if (i % 3 == 0) accounts[i] = 12229257;
            if (i % 3 == 1) accounts[i] = 0;
        }
        const std::vector<std::optional<AccountNumber>> dayz(batch.dayz_ids().size(), 819);
        batch.Convert(converter, accounts, dayz);
        return converter.result().output + "<messages>" + converter.result().messages;
    };
    for (const OutputFormat format :
         {OutputFormat::Field, OutputFormat::Json, OutputFormat::Csv, OutputFormat::Table}) {
        const ConvertOptions options{format, IdField::Guid, {}};
        EXPECT_EQ(convert(options, true), convert(options, false)) << InfoOf(format).suffix;
    }
}

}  // namespace
}  // namespace vessmark
