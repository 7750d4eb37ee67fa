/*
 * Tests parseNumber, formatNumber and formatMoment, first with tables of hand-picked texts and
 * values, then with long runs of random ones. The random tests check the functions against each
 * other, by writing a value and reading it back, or against integer arithmetic on cents. Their
 * generators start from fixed seeds, so a failing case comes up again on the next run.
 */
#include "conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An expected nullopt means that the text gives no value, which differs from the 0 expected of a
// text without digits.
struct ParseCase {
    std::string text;
    std::optional<double> expected;
};

// Zeros compare equal whatever their sign, so "-0" and "-1E-400" match an expected 0. The trace is
// cut to 60 characters because some texts run to thousands of digits.
void expectParses(const std::vector<ParseCase>& cases) {
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE("text \"" + text.substr(0, 60) + "\"");
        EXPECT_EQ(parseNumber(text), expected);
    }
}

std::string repeated(char c, std::size_t count) {
    return std::string(count, c);
}

constexpr double kMax = std::numeric_limits<double>::max();
// The smallest positive double, a subnormal of about 4.94E-324.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// UTF-8 text as a user may type or paste it.
const std::string kEAcute = "\xC3\xA9";
// Two bytes, neither of which isBlank accepts, so unlike a plain space it ends the number.
const std::string kNoBreakSpace = "\xC2\xA0";
const std::string kArabicIndicThree = "\xD9\xA3";
const std::string kFullwidthOne = "\xEF\xBC\x91";
const std::string kArabicDecimalSeparator = "\xD9\xAB";

// Blanks go before anything is read, which is why "- 5" is -5. An exponent mark without digits is
// left unread, so "2E+" is 2. The text with a zero byte is built with its length, 3, or it would
// stop at that byte; its literal is in two pieces because "\05" would be a single octal escape.
TEST(ParseNumber, ReadsTheNumberAtTheFrontOfTheText) {
    expectParses({
        {"12abc", 12},
        {"1,5", 1},
        {"3 00", 300},
        {" 1\t2\n3 ", 123},
        {"- 5", -5},
        {"2.5E2", 250},
        {"2.5d2", 250},
        {"2.5e-1", 0.25},
        {"2.5D+1", 25},
        {".5", 0.5},
        {"5.", 5},
        {"+7", 7},
        {"-5", -5},
        {"300x", 300},
        {"1.2.3", 1.2},
        {"1e5e5", 1e5},
        {"2E", 2},
        {"2E+", 2},
        {"2Ex", 2},
        {"0.1", 0.1},
        // No digit read: zero.
        {"", 0},
        {"0.0", 0},
        {"-0", 0},
        {"-", 0},
        {".", 0},
        {"-.", 0},
        {"E5", 0},
        {".E5", 0},
        {"abc", 0},
        // One sign at most, and none in front of &H or &O.
        {"+-5", 0},
        {"--5", 0},
        {"-+5", 0},
        {"-&H10", 0},
        {"+&O17", 0},
        // An ampersand without H or O, and a prefix without digits.
        {"&X5", 0},
        {"&", 0},
        {"&H", 0},
        {"&HG", 0},
        {"&O8", 0},
        // Bytes outside basic Latin end the number, other scripts' digits and spaces included.
        {"5" + kEAcute, 5},
        {kEAcute + "5", 0},
        {"3" + kNoBreakSpace + "00", 3},
        {kArabicIndicThree, 0},
        {"5" + kArabicIndicThree, 5},
        {kFullwidthOne + kFullwidthOne, 0},
        {"12\r3", 12},
        {std::string("4\0"
                     "5",
                     3),
         4},
    });
}

// A value up to 0xFFFF is taken as a signed 16-bit integer, a larger one as a signed 32-bit
// integer. So &H8000, 32768 unsigned, gives -32768, while &H10000 is past 16 bits and stays 65536.
// In octal the same step lies between &O177777 and &O200000.
TEST(ParseNumber, ReadsHexadecimalAndOctalByTheirWidth) {
    expectParses({
        {"&H10", 16},
        {"&h10", 16},
        {"&o17", 15},
        {"& H F F", 255},
        {"&H7FFF", 32767},
        {"&H8000", -32768},
        {"&HFFFF", -1},
        {"&H10000", 65536},
        {"&H7FFFFFFF", 2147483647},
        {"&H80000000", -2147483648.0},
        {"&HFFFFFFFF", -1},
        {"&H100000000", std::nullopt},
        {"&HFFFFFFFFF", std::nullopt},
        {"&O177777", -1},
        {"&O200000", 65536},
        {"&O37777777777", -1},
        {"&O40000000000", std::nullopt},
        // Leading zeros add no width.
        {"&H0000000000FFFF", -1},
        {"&O" + repeated('0', 40) + "177777", -1},
        {"&H1.5", 1},
        {"&O78", 7},
        {"&HffFF", -1},
    });
}

// The close pairs sit on either side of a rounding boundary. 1.7976931348623158E308 still rounds
// down to the largest double, and one more in the last digit rounds past it. Half of kTiny lies
// between 2.4703282292062327E-324 and 2.4703282292062328E-324, so the first gives 0 and the second
// kTiny. In "0.0001E312" the exponent alone looks too large, but the leading zeros bring the
// number to 1E308.
TEST(ParseNumber, GivesNoValueOnlyBeyondTheLargestDouble) {
    expectParses({
        {"1E400", std::nullopt},
        {"-1E400", std::nullopt},
        {"1.7976931348623158E308", kMax},
        {"1.7976931348623159E308", std::nullopt},
        {"0.0001E312", 1e308},
        {"1" + repeated('0', 400), std::nullopt},
        {"1E99999999999999999999999999", std::nullopt},
        {"0E400", 0},
        // Underflow is a value: zero, or the subnormal nearest.
        {"1E-400", 0},
        {"-1E-400", 0},
        {"1E-99999999999999999999999999", 0},
        {"1E-320", 1e-320},
        {"4.94065645841247E-324", kTiny},
        {"2.4703282292062328E-324", kTiny},
        {"2.4703282292062327E-324", 0},
        {"0." + repeated('0', 400) + "1E+402", 10},
    });
}

TEST(ParseNumber, LongTextsGiveTheNearestDouble) {
    // 1 + 2^-53 exactly: halfway between 1 and the next double, so only the last of thousands
    // of digits decides.
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    // A 1 after these zeros stands at the 10,001st decimal, so E10001 makes it 1, and E10310 makes
    // it 1E309, beyond the range. Without an exponent it underflows to 0.
    const std::string leadingZeros = "0." + repeated('0', 10'000);
    expectParses({
        {"0." + repeated('3', 10'000), 1.0 / 3.0},
        {repeated('6', 10'000) + "E-10000", 2.0 / 3.0},
        {"1" + repeated('0', 10'000) + "E-10000", 1},
        {halfway, 1},
        {halfway + repeated('0', 10'000), 1},
        {halfway + repeated('0', 10'000) + "1", std::nextafter(1.0, 2.0)},
        {repeated('9', 10'000), std::nullopt},
        {leadingZeros + "1E10001", 1},
        {leadingZeros + "1E10310", std::nullopt},
        {leadingZeros + "1", 0},
        {"1" + repeated(' ', 10'000) + "2", 12},
        {"&H" + repeated('0', 10'000) + "FFFF", -1},
    });
}

struct FormatCase {
    double value;
    std::string_view text;
};

// The layout is chosen by the exponent after rounding to 15 digits. 999999999999999.9 rounds up to
// 1E+15, whose exponent 15 is past the plain limit of 14, whereas 9.999999999999999e-6 rounds up
// to 1E-05 and so just gets the plain form. The text for kMax ends in 231 although rounding would
// give 232, since that would be out of range when read back.
TEST(FormatNumber, WritesFifteenSignificantDigits) {
    const FormatCase cases[] = {
        {300, "300"},
        {0.5, "0.5"},
        {2.25, "2.25"},
        {-12, "-12"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {123.456, "123.456"},
        {-0.00012, "-0.00012"},
        {0, "0"},
        {-0.0, "0"},
        {1e20, "1E+20"},
        {1e-20, "1E-20"},
        {1.5e-7, "1.5E-07"},
        {-1.5e-300, "-1.5E-300"},
        {1e100, "1E+100"},
        // The edges of the plain form, after rounding.
        {1e14, "100000000000000"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E+15"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e-5, "0.00001"},
        {0.0000123456789012345, "0.0000123456789012345"},
        {9.999999999999999e-6, "0.00001"},
        {1e-6, "1E-06"},
        {1.0 / 3.0 * 1e-5, "3.33333333333333E-06"},
        // The ends of the range of a double.
        {kTiny, "4.94065645841247E-324"},
        {kMax, "1.79769313486231E+308"},
        {-kMax, "-1.79769313486231E+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatNumber(value), text);
    }
}

// A value given with at most 15 significant digits, anywhere in the range of normal doubles.
std::string randomDecimal(std::mt19937_64& random) {
    std::string text = random() % 2 == 0 ? "" : "-";
    // Starts at 1, so that the first digit counts as significant and the total stays within 15.
    text += static_cast<char>('1' + random() % 9);
    text += '.';
    // From 0 to 14 digits after the first.
    const auto moreDigits = random() % 15;
    for (std::uint64_t i = 0; i < moreDigits; ++i) {
        text += static_cast<char>('0' + random() % 10);
    }
    // Exponents from -307 to 307 keep the number inside the normal doubles, with 1E-307 above the
    // smallest and 9.99E307 below the largest. The cast comes before the subtraction because the
    // remainder is unsigned and would wrap below zero.
    text += 'E' + std::to_string(static_cast<int>(random() % 615) - 307);
    return text;
}

// A normal double keeps any decimal of up to 15 significant digits, so formatNumber recovers the
// decimal's digits and reading them again must give the identical double. A subnormal has fewer
// bits and would not guarantee this.
TEST(FormatNumber, FifteenDigitValuesReadBackUnchanged) {
    std::mt19937_64 random(20240604);
    for (int i = 0; i < 200'000; ++i) {
        const std::string decimal = randomDecimal(random);
        const double value = *parseNumber(decimal);
        const std::string text = formatNumber(value);
        ASSERT_EQ(parseNumber(text), value) << decimal << " written as " << text;
    }
}

// Takes 64 random bits as a double, so sizes spread over the whole exponent range, subnormals
// included. Patterns that are infinities or NaNs are drawn again.
double randomFiniteDouble(std::mt19937_64& random) {
    double value = 0;
    do {
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
    } while (!std::isfinite(value));
    return value;
}

TEST(FormatNumber, AnyDoubleReadsBackToItsFifteenDigitText) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200'000; ++i) {
        const double value = randomFiniteDouble(random);
        const std::string text = formatNumber(value);
        const auto readBack = parseNumber(text);
        ASSERT_TRUE(readBack.has_value()) << text;
        ASSERT_EQ(formatNumber(*readBack), text) << value;
        // Rounding to 15 digits moves a value by at most half a unit in the last digit, relatively
        // 5e-15 when the leading digits are near 1. Reading back adds about 1.1e-16 for a normal
        // double, which 5.2e-15 leaves room for.
        ASSERT_LE(std::fabs(*readBack - value), std::fabs(value) * 5.2e-15) << text;
    }
}

struct MomentCase {
    double value;
    std::string separator;
    std::string text;
};

// The table covers the sign, padding and rounding together. -0.005 is stored slightly beyond its
// half, so it shows as -00.01 and keeps its minus, while -0.004 rounds to zero and loses it.
// 562949953421312.125 is 2^49 plus an eighth, where neighbouring doubles are exactly an eighth
// apart. With an empty separator the digits simply join up.
TEST(FormatMoment, WritesThePatternWithTheGivenSeparator) {
    const MomentCase cases[] = {
        {5.2, ".", "05.20"},
        {123.456, ".", "123.46"},
        {-3.14159, ".", "-03.14"},
        {0, ".", "00.00"},
        {1234.5, ".", "1234.50"},
        {327.45, ".", "327.45"},
        {9.999, ".", "10.00"},
        {99.999, ".", "100.00"},
        {1e22, ".", "10000000000000000000000.00"},
        // Exact halves go away from zero, where to_chars would go to even.
        {0.125, ".", "00.13"},
        {0.375, ".", "00.38"},
        {0.625, ".", "00.63"},
        {0.875, ".", "00.88"},
        {-0.125, ".", "-00.13"},
        {562949953421312.125, ".", "562949953421312.13"},
        // The halfway test is on the exact double: these lie just below their half.
        {1.005, ".", "01.00"},
        {0.995, ".", "00.99"},
        {2.675, ".", "02.67"},
        // A negative value that shows as zero shows no sign.
        {-0.004, ".", "00.00"},
        {-0.0, ".", "00.00"},
        {-0.005, ".", "-00.01"},
        {5.2, ",", "05,20"},
        {-3.14159, kArabicDecimalSeparator, "-03" + kArabicDecimalSeparator + "14"},
        {1234.5, "", "123450"},
    };
    for (const auto& [value, separator, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatMoment(value, separator), text);
    }
}

TEST(FormatMoment, WritesHugeValuesWhole) {
    struct Huge {
        double value;
        std::size_t size;
    };
    // The sizes are sums of the sign, the integer digits and three characters for ".00": 1e300 has
    // 301 integer digits, kMax has 309.
    for (const auto& [value, size] : {Huge{1e300, 301 + 3}, Huge{-kMax, 1 + 309 + 3}}) {
        const std::string text = formatMoment(value, ".");
        EXPECT_EQ(text.size(), size);
        EXPECT_EQ(text.substr(text.size() - 3), ".00");
        // The integer digits are written exactly, not rounded to 15, so even kMax reads back as
        // itself.
        EXPECT_EQ(parseNumber(text), value) << text;
    }
}

// Builds the expected moment text from whole cents with integers alone, so no floating-point
// rounding enters the comparison. Zero cents get no minus, as in formatMoment.
std::string centsText(std::int64_t cents) {
    const std::uint64_t magnitude = static_cast<std::uint64_t>(cents < 0 ? -cents : cents);
    std::string whole = std::to_string(magnitude / 100);
    if (whole.size() < 2) {
        whole.insert(0, "0");
    }
    // Adding 100 keeps a leading zero: 5 cents become "105", and dropping the first character
    // leaves "05".
    const std::string fraction = std::to_string(100 + magnitude % 100).substr(1);
    return (cents < 0 ? "-" : "") + whole + "." + fraction;
}

TEST(FormatMoment, AgreesWithWholeCentArithmetic) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 100'000; ++i) {
        // Whole cents stay those cents.
        const auto cents =
            static_cast<std::int64_t>(random() % 2'000'000'000'000) - 1'000'000'000'000;
        // The quotient is the double nearest to the cents, off by far less than half a cent at
        // this size, so rounding has to return the same cents.
        ASSERT_EQ(formatMoment(static_cast<double>(cents) / 100, "."), centsText(cents));
        // Eighths are exact, and every odd one is a half-cent tie.
        const auto eighths = static_cast<std::int64_t>(random() % 2'000'000'000) - 1'000'000'000;
        const std::int64_t magnitude = eighths < 0 ? -eighths : eighths;
        // An eighth is 125 thousandths; adding 5 and dividing by 10 rounds thousandths to cents
        // with halves going up. One eighth gives (125 + 5) / 10 = 13, and two eighths give 255 /
        // 10 = 25. Working on the magnitude makes this away from zero for negative values as well.
        const std::int64_t rounded = (magnitude * 125 + 5) / 10;
        ASSERT_EQ(formatMoment(static_cast<double>(eighths) / 8, "."),
                  centsText(eighths < 0 ? -rounded : rounded))
            << eighths << "/8";
    }
}

TEST(FormatMoment, AlwaysHasTwoDecimalsAfterTheSeparator) {
    const std::string& separator = kArabicDecimalSeparator;
    std::mt19937_64 random(3);
    for (int i = 0; i < 100'000; ++i) {
        // Random bit patterns are mostly huge or tiny, so odd rounds use values from -500 up to
        // just below 500, in steps of 0.00001, where rounding and padding matter.
        const double value = i % 2 == 0 ? randomFiniteDouble(random)
                                        : static_cast<double>(random() % 100'000'000) / 1e5 - 500;
        const std::string text = formatMoment(value, separator);
        const auto at = text.find(separator);
        ASSERT_NE(at, std::string::npos) << text;
        // Sizes count bytes, so the two-byte separator is subtracted by its own size.
        ASSERT_EQ(text.size() - at - separator.size(), 2u) << text;
        const std::size_t sign = text[0] == '-' ? 1 : 0;
        ASSERT_GE(at - sign, 2u) << text;
        const std::string digits =
            text.substr(sign, at - sign) + text.substr(at + separator.size());
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << text;
        // The minus must appear exactly when the value is negative and some digit shown is not
        // zero, which checks both a missing and a surplus sign.
        ASSERT_EQ(sign == 1, value < 0 && digits.find_first_not_of('0') != std::string::npos)
            << text;
    }
}

} // namespace
