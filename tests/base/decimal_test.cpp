#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace vessmark {
namespace {

// Read at compile time too, so the edges below are checked where callers may use them.
static_assert(ParseDecimal<std::int64_t>("-9223372036854775808") == INT64_MIN);
static_assert(!ParseDecimal<std::uint8_t>("256"));
static_assert(ParseDecimal<std::uint64_t, DecimalReading::Fast>("76561197960265729") ==
              76561197960265729u);
static_assert(!ParseDecimal<std::uint64_t, DecimalReading::Fast>("7656119796:265729"));

template <class T>
struct Case {
    std::string_view text;
    std::optional<T> value;
};

// Both ways of reading give the same answers.
template <class T>
void Check(const Case<T>& c) {
    EXPECT_EQ(ParseDecimal<T>(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ((ParseDecimal<T, DecimalReading::Fast>(c.text)), c.value)
        << "fast: \"" << c.text << '"';
}

TEST(ParseDecimal, ReadsSignedValuesToTheirEdgesAndNoFurther) {
    const Case<std::int64_t> cases[] = {
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"-007", -7},
        {"76561197960265728", 76561197960265728},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"000000000000000000000000009223372036854775807", INT64_MAX},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1-", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {std::string_view("12\0", 3), std::nullopt},
        {"\xD9\xA1", std::nullopt},  // ARABIC-INDIC DIGIT ONE is no ASCII digit
    };
    for (const auto& c : cases) Check(c);
}

TEST(ParseDecimal, TakesNoSignForAnUnsignedType) {
    const Case<std::uint64_t> cases[] = {
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"-0", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& c : cases) Check(c);
}

TEST(ParseDecimal, KeepsToNarrowTypes) {
    const Case<std::uint32_t> u32[] = {{"4294967295", UINT32_MAX}, {"4294967296", std::nullopt}};
    for (const auto& c : u32) Check(c);
    const Case<std::int8_t> i8[] = {
        {"127", 127}, {"128", std::nullopt}, {"-128", -128}, {"-129", std::nullopt}};
    for (const auto& c : i8) Check(c);
    const Case<std::uint16_t> u16[] = {{"65535", 65535}, {"65536", std::nullopt}};
    for (const auto& c : u16) Check(c);
}

// Read eight digits at a time, every value reads back, and a byte next to the digits
// ('/', ':'), a digit with its high bit set, or a NUL anywhere among the eight is no digit.
TEST(ParseDecimal, ReadsEightDigitsAtATimeExactly) {
    constexpr auto kFast = DecimalReading::Fast;
    std::mt19937_64 random(12229257);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t value = random() >> (random() % 64);
        ASSERT_EQ((ParseDecimal<std::uint64_t, kFast>(std::to_string(value))), value) << value;
    }
    const std::string digits = "12345678901234567";
    for (std::size_t at = 0; at < digits.size(); ++at) {
        for (const char wrong : {'/', ':', '\xB0', '\xB9', '\0', 'A', ' '}) {
            std::string text = digits;
            text[at] = wrong;
            EXPECT_EQ((ParseDecimal<std::uint64_t, kFast>(text)), std::nullopt)
                << "byte " << static_cast<int>(static_cast<unsigned char>(wrong)) << " at " << at;
        }
    }
}

}  // namespace
}  // namespace vessmark
