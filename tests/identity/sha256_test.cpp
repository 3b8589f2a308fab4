// SHA-256 against FIPS 180-4's published examples and digests written out from Python's
// hashlib, and DayZ's ids of accounts at the edges of the public range.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity/sha256.h"

namespace vessmark {
namespace {

std::string Hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) text += {kDigits[byte >> 4], kDigits[byte & 15]};
    return text;
}

TEST(Sha256, PublishedExamples) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnop"
         "qrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(Sha256(c.message)), c.digest) << c.message.size();
}

TEST(Sha256, PaddingAtTheBlockEdges) {
    // Byte i is (i * 131 + 7) mod 256 (so zero and high bytes are data). Digests from
    // Python's hashlib.sha256: up to 55 bytes the length fits in the last block; from 56 on,
    // one more block.
    const struct {
        std::size_t length;
        const char* digest;
    } cases[] = {
        {55, "16ed9c4697ca11d5f6fb25ea7900252dd4cb97215d7f6d0b2bb3e2a86ac0ec72"},
        {56, "939ada93b2fe1e9c596d767bb408567c83e253667f0b25e5be8e16f35f2cbac9"},
        {63, "6073f83b09ae82016cdbe24c18996c48f0eaa08ca675d0f6b90b807fc29e0149"},
        {64, "b337ba9b0c69c391364e985fdcb23a889887e59800832c92fbfa22b8a3c40304"},
        {65, "9d6a3fb113b586b4ab97bc11c993a27bd9b7bbcb756e0646083dc47a679600e6"},
        {119, "9773fbac8194c3d789af101b49b6a26073076895ef6e0f658432849dd477a43f"},
        {120, "070a538f085dd94821d4dc197c5c8b791051891d4fa2a1bf25d3c275236676f7"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> data(c.length);
        for (std::size_t i = 0; i < c.length; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
        EXPECT_EQ(Hex(Sha256(data)), c.digest) << c.length;
    }
}

TEST(Sha256, DayzDigestsOfAccounts) {
    // hashlib.sha256(str(id64).encode()): accounts 0, 1, 2^24 - 1, 2^24, 4294967295 of the
    // desktop instance, and two more.
    const struct {
        std::uint64_t id64;
        const char* digest;
    } cases[] = {
        {76561197960265728u, "24235286eb06e3500b0472f0aa602ee7020d3143151a218e36352a71c61d8782"},
        {76561197960265729u, "71cb96229108ad7ff0983e55b2d844adfd6a3506c42bb21d1ba7cbd489782ae0"},
        {76561197977042943u, "b35d651eb16c711c374698eff975a43541c2d3333410cdea2f4064a08e47da31"},
        {76561197977042944u, "2a1a29b2ab8a68a22323ca83e63128dcdff9cbf8eee6cc263e13f57bffd403bb"},
        {76561202255233023u, "3d094cf1f40bb55790ee2598f9baa701cb9292f03465cbf7006f38aaa11d7344"},
        {76561197972494985u, "cca9c5c815ec6e3e8e8d88b5d29985f524bc37ca2169bec5788c4eb2a297c4ae"},
        {76561198083722517u, "863096c371266ca54c9248f843020a0b9fd12ad1c3e579eacec8860fcaac77f8"},
        // Not 17 digits: the text is as long as the number.
        {0u, "5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9"},
        {~std::uint64_t{0}, "2cdb26265b4dc65e3b44d694f121fd6de99b9e4b8ae7f08d84bfa9537635ae43"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(DayzDigestOf(c.id64)), c.digest) << c.id64;
}

}  // namespace
}  // namespace vessmark
