// The MD5 test suite of RFC 1321, and the ways a message can be fed in pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity/identity.h"
#include "identity/md5.h"

namespace vessmark {
namespace {

struct Md5Case {
    const char* message;
    const char* digest;
};

constexpr Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321TestSuite) {
    for (const Md5Case& c : kRfc1321Suite) EXPECT_EQ(Md5HexLower(c.message), c.digest) << c.message;
}

TEST(Md5, ZeroAndHighBytesAreData) {
    // The GUID input of account 2147483648: a zero byte mid-message and one above 0x7F.
    const std::string input("BE\x00\x00\x00\x80\x01\x00\x10\x01", 10);
    EXPECT_EQ(Md5HexLower(input), "4f070128fd4a7ed014d494c1363fade1");
    EXPECT_NE(Md5HexLower(std::string(1, '\0')), Md5HexLower(""));
}

std::vector<std::uint8_t> PatternOfLength(std::size_t length) {
    std::vector<std::uint8_t> data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return data;
}

TEST(Md5, PaddingAtTheBlockEdges) {
    // Byte i is (i * 131 + 7) mod 256. Digests from Python's hashlib.md5: a message of up
    // to 55 bytes takes its padding and length in its own block; from 56 on, one more.
    const struct {
        std::size_t length;
        const char* digest;
    } cases[] = {
        {55, "852e13533f66e414bbbbb3348de4f81f"},  {56, "98e8cb3457434649644b5fe9f4e5e4fa"},
        {57, "d04618e1f7181650056a79ed93eaef2a"},  {63, "c9803ddca3b148d91d5f214be64197d4"},
        {64, "bc00c8534af1e5aef0ede584d8ad5bc3"},  {65, "4e114d3e0baf5ace365e0552a3273291"},
        {119, "e0c0cb3cbc027ba4d5a6c983754f2dc1"}, {120, "3d7a96a57e721a4e2c2cbe55937e10e2"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> data = PatternOfLength(c.length);
        const std::string message(data.begin(), data.end());
        EXPECT_EQ(Md5HexLower(message), c.digest) << "length " << c.length;
    }
}

TEST(Md5, PiecesGiveTheSameDigestAsTheWhole) {
    // Lengths around the 56-byte padding boundary and the 64-byte block.
    for (const std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        const std::vector<std::uint8_t> data = PatternOfLength(length);
        const Md5Digest whole = Md5Of(data);
        for (const std::size_t piece : {1u, 3u, 63u, 64u, 65u}) {
            Md5 md5;
            for (std::size_t at = 0; at < length; at += piece) {
                md5.Update(std::span(data).subspan(at, std::min(piece, length - at)));
            }
            EXPECT_EQ(md5.Final(), whole) << "length " << length << ", pieces of " << piece;
        }
    }
}

TEST(Md5, MillionAs) {
    EXPECT_EQ(Md5HexLower(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
}  // namespace vessmark
