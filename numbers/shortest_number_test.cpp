/*
 * Checks appendNumber from two sides: a short table of hand-written texts that must also read back
 * as the same double, and a large generated set compared character by character with
 * std::to_chars. The table pins the forms themselves, while the generated set searches for digits
 * or point positions that differ.
 */
#include "shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

double numberOf(const std::string& text) {
    double value = 0;
    // from_chars can stop before trailing characters and still report success, so the end pointer
    // is checked as well.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(status == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

TEST(ShortestNumber, IsTheShortestDigitsOfItsDouble) {
    struct Case {
        double value;
        std::string_view text;
    };
    const Case cases[] = {
        {363.4037, "363.4037"},
        {0.1 + 0.2, "0.30000000000000004"},
        {400000, "400000"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {123456789012345.67, "123456789012345.67"},
        {1e15, "1e+15"},
        {-0.0, "-0"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {25, "25"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendNumber(out, c.value);
        EXPECT_EQ(out, c.text);
        // -0.0 equals 0.0 in this comparison, so the sign of a zero is checked by the text
        // comparison above.
        EXPECT_EQ(numberOf(out), c.value);
    }
}

// The digits are found without to_chars; they must be the very text it writes, in plain form over
// the plain range, for doubles of every size and for those an analysis gives.
TEST(ShortestNumber, IsTheTextToCharsWrites) {
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 engine(11);
    std::vector<double> values = {
        1e-4, std::nextafter(1e-4, 0.0), std::nextafter(1e15, 0.0), 0.1, 9.5, 100,
        1e14, 123456789012345.6};
    for (int i = 0; i < 200000; ++i) {
        // The exponents from -6 to 16 reach past both ends of the plain range, 1e-4 and 1e15.
        const double exponent = std::uniform_real_distribution<double>(-6, 16)(engine);
        const double value = std::pow(10.0, exponent) * (engine() % 2 == 0 ? 1 : -1);
        values.push_back(value);
        values.push_back(std::round(value));
        values.push_back(std::round(value * 1000) / 1000);
        // Random bits reach exponents that the powers of ten above do not, along with infinities
        // and NaNs, which the loop below skips.
        values.push_back(std::bit_cast<double>(engine()));
    }
    for (const double value : values) {
        if (!std::isfinite(value)) {
            continue;
        }
        const double magnitude = std::fabs(value);
        const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
        char text[64];
        const auto end =
            std::to_chars(text, text + sizeof text, value,
                          plain ? std::chars_format::fixed : std::chars_format::general)
                .ptr;
        std::string out;
        appendNumber(out, value);
        ASSERT_EQ(out, std::string_view(text, static_cast<std::size_t>(end - text)))
            << std::bit_cast<std::uint64_t>(value);
    }
}

} // namespace
