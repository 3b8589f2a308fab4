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

TEST(Md5, PiecesGiveTheSameDigestAsTheWhole) {
    // Lengths around the 56-byte padding boundary and the 64-byte block.
    for (const std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::vector<std::uint8_t> data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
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
