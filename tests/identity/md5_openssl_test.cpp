// The project's MD5 against OpenSSL's on random messages of random length, where the
// build found OpenSSL; elsewhere the test says it was skipped and why.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "identity/md5.h"

#if VESSMARK_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace vessmark {
namespace {

#if VESSMARK_HAVE_OPENSSL

Md5Digest OpenSslMd5(const std::vector<std::uint8_t>& data) {
    Md5Digest digest{};
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr), 1);
    EXPECT_EQ(size, digest.size());
    return digest;
}

TEST(Md5, MatchesOpenSslOnRandomMessages) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 4000; ++round) {
        // Mostly short messages (the GUID input is 10 bytes), some spanning many blocks.
        const std::size_t length = round % 10 == 0 ? random() % 5000 : random() % 200;
        std::vector<std::uint8_t> data(length);
        for (auto& b : data) b = static_cast<std::uint8_t>(byte(random));
        ASSERT_EQ(Md5Of(data), OpenSslMd5(data)) << "length " << length << ", round " << round;
    }
}

#else

TEST(Md5, MatchesOpenSslOnRandomMessages) {
    GTEST_SKIP() << "OpenSSL's libcrypto was not found when this build was configured: "
                    "MD5 is checked against the known digests only";
}

#endif

}  // namespace
}  // namespace vessmark
