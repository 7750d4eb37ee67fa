/*
 * Feeds tables of short texts to parametersFromText and checks the variant that comes back: a
 * record compared bit for bit, or a StorageError compared field by field. The first two tests pass
 * the text as the whole file, the third as the beginning of a longer one. Rows run under
 * SCOPED_TRACE, so a failure shows which row it belongs to, and a failed ASSERT ends its test with
 * the later rows unchecked.
 */
#include "parameter_test_texts.h"
#include "parameter_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace parameter_tests;
using Kind = StorageError::Kind;

TEST(ParameterText, AcceptsTheseForms) {
    struct Case {
        const char* name;
        std::string text;
        Values values;
    };
    // 309 digits with neither point nor exponent, 17 significant ones and 292 zeros:
    // 1.7976931348623157e308 written out, which must read as kMax and not as out of range.
    const std::string maxAsInteger = "17976931348623157" + std::string(292, '0');
    // The last two rows sit on rounding limits. 2.4703282292062328e-324 is just over half of the
    // smallest subnormal and rounds up to it, while 1e-400 rounds to zero and is still accepted.
    // -1.7976931348623158e308 lies beyond -kMax but nearer to it than to -2^1024, so it rounds
    // back to -kMax. An exponent too large for 64 bits does no harm to a zero:
    // 0e99999999999999999999 is 0.
    const Case cases[] = {
        {"as written", kBeamText, kBeam},
        {"LF line ends", "300,50,402,450,982\n400,25\n", kBeam},
        {"CR line ends", "300,50,402,450,982\r400,25\r", kBeam},
        {"no final line end", "300,50,402,450,982\r\n400,25", kBeam},
        {"blanks and tabs", " 300 ,\t50\t,  402,450 ,982\t\r\n\t400 , 25 \r\n", kBeam},
        {"byte-order mark", "\xEF\xBB\xBF" + kBeamText, kBeam},
        {"one value a line", "300\r\n50\r\n402\r\n450\r\n982\r\n400\r\n25\r\n", kBeam},
        {"one line", "300,50,402,450,982,400,25", kBeam},
        {"blank lines", "\r\n\n \t\r\n300,50,402,450,982\r\n\r\n\n\r400,25\r\n", kBeam},
        {"lines after the seventh value", kBeamText + "rubbish,,\r\n\x01\r\n", kBeam},
        {"fields after the seventh value", "300,50,402,450,982\r\n400,25,,x\r\n", kBeam},
        {"exponents and plus signs", "3e2,+5E1,4.02e+2,+450E-0,9820e-1\r\n4E+02,+2.5e1\r\n", kBeam},
        {"points, zeros and signs",
         ".5,5.,-.5,-0,0300,-0.0e0,+1.50\r\n",
         {0.5, 5, -0.5, -0.0, 300, -0.0, 1.5}},
        {"underflow to subnormal or zero",
         "5e-324,2.4703282292062328e-324,1e-400,-1e-400,1e-99999999999999999999,"
         "2.2250738585072011e-308,-0.00000000000000000001e-310\r\n",
         {kTiniest, kTiniest, 0.0, -0.0, 0.0, kLargestSubnormal, -0.0}},
        {"edges of the range",
         "1.7976931348623157e308,-1.7976931348623158e308,0e99999999999999999999," + maxAsInteger +
             ",0.1e-322,1,2\r\n",
         {kMax, -kMax, 0.0, kMax, 1e-323, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parametersFromText(c.text, false);
        const auto* record = std::get_if<SectionParameters>(&parsed);
        // The message is built only when the assertion fails; std::get would throw for a text that
        // was accepted.
        ASSERT_NE(record, nullptr) << std::get<StorageError>(parsed).message();
        // Comparing doubles with == would let 0.0 pass for -0.0, which some rows tell apart.
        EXPECT_EQ(bitsOf(*record), bitsOf(c.values));
    }
}

TEST(ParameterText, RefusesMalformedTextNamingTheValueAndItsText) {
    struct Case {
        std::string text;
        Kind kind;
        // 0 with TooFewValues, which blames no single value; otherwise counted from 1 across the
        // lines, so the empty value after the comma behind 982 is number 6.
        int valueNumber;
        // Counts the values read before the text ran out, for TooFewValues; a fault in one value
        // leaves it 0.
        int valuesFound;
        // The refused value as the message shows it: one ? for each invisible character or invalid
        // byte, and after 30 bytes at most an ellipsis. Quotes do not shield a comma, so a quoted
        // 1,5 is refused as the opening quote and the 1.
        std::string detail;
    };
    // One byte, then twenty letters of two bytes, 41 bytes in all. Byte 30 is the first half of
    // the fifteenth accented letter, so the cut falls back to 29 bytes: the x and fourteen
    // letters.
    std::string accented = "x";
    for (int i = 0; i < 20; ++i) {
        accented += "\xC3\xA9";
    }
    // The exponent does not fit a 64-bit integer, and the zeros after the point are far too few to
    // bring the value back into range. The text is also long enough to be cut in the message.
    const std::string hugeExponent = "0.00000000001e99999999999999999999";
    const Case cases[] = {
        {"", Kind::TooFewValues, 0, 0, ""},
        {"\xEF\xBB\xBF\r\n \t\r\n\n", Kind::TooFewValues, 0, 0, ""},
        {"300,50,402\r\n", Kind::TooFewValues, 0, 3, ""},
        {"300,50,402,450,982\r\n400\r\n", Kind::TooFewValues, 0, 6, ""},
        {"300,,402,450,982\r\n400,25\r\n", Kind::NotANumber, 2, 0, ""},
        {",300,50,402,450,982\r\n400,25\r\n", Kind::NotANumber, 1, 0, ""},
        {"300,50,402,450,982,\r\n400,25\r\n", Kind::NotANumber, 6, 0, ""},
        {"300,50,402,450,982\r\n400, \t\r\n", Kind::NotANumber, 7, 0, ""},
        {"300,50,402,450,982\r\n400,", Kind::NotANumber, 7, 0, ""},
        {beamTextWith(3, "12abc"), Kind::NotANumber, 3, 0, "12abc"},
        {beamTextWith(7, "\"1,5\""), Kind::NotANumber, 7, 0, "\"1"},
        {beamTextWith(1, "&H10"), Kind::NotANumber, 1, 0, "&H10"},
        {beamTextWith(2, "nan"), Kind::NotANumber, 2, 0, "nan"},
        {beamTextWith(2, "inf"), Kind::NotANumber, 2, 0, "inf"},
        {beamTextWith(2, "-Infinity"), Kind::NotANumber, 2, 0, "-Infinity"},
        {beamTextWith(4, "0x1p3"), Kind::NotANumber, 4, 0, "0x1p3"},
        {beamTextWith(4, "2.5d2"), Kind::NotANumber, 4, 0, "2.5d2"},
        {beamTextWith(5, "3 00"), Kind::NotANumber, 5, 0, "3 00"},
        {beamTextWith(5, "1e"), Kind::NotANumber, 5, 0, "1e"},
        {beamTextWith(5, "e5"), Kind::NotANumber, 5, 0, "e5"},
        {beamTextWith(6, "."), Kind::NotANumber, 6, 0, "."},
        {beamTextWith(6, "-"), Kind::NotANumber, 6, 0, "-"},
        {beamTextWith(6, "+-1"), Kind::NotANumber, 6, 0, "+-1"},
        {beamTextWith(6, "1.2.3"), Kind::NotANumber, 6, 0, "1.2.3"},
        {beamTextWith(6, "1e+-5"), Kind::NotANumber, 6, 0, "1e+-5"},
        {beamTextWith(1, "\f300"), Kind::NotANumber, 1, 0, "?300"},
        {beamTextWith(1, "30\0"s), Kind::NotANumber, 1, 0, "30?"},
        // Invisible, so shown as a mark that can be seen.
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + kBeamText, Kind::NotANumber, 1, 0, "?300"},
        // Bytes that are no UTF-8 would reach the message as replacement characters.
        {beamTextWith(2, "\xFF"
                         "67\xC3"),
         Kind::NotANumber, 2, 0, "?67?"},
        {beamTextWith(2, std::string(40, '\x80')), Kind::NotANumber, 2, 0,
         std::string(30, '?') + "\u2026"},
        {beamTextWith(2, "1\xE2\x80\xA8"
                         "2\xE2\x80\x8B"
                         "3\x7F"),
         Kind::NotANumber, 2, 0, "1?2?3?"},
        {beamTextWith(2, "\xC2\xB5m"), Kind::NotANumber, 2, 0, "\xC2\xB5m"},
        {beamTextWith(7, "1234567890123456789012345678901234567890x"), Kind::NotANumber, 7, 0,
         "123456789012345678901234567890\u2026"},
        // The cut may not fall inside a two-byte character.
        {beamTextWith(7, accented), Kind::NotANumber, 7, 0, accented.substr(0, 29) + "\u2026"},
        {beamTextWith(5, "1e400"), Kind::OutOfRange, 5, 0, "1e400"},
        {beamTextWith(1, "-1.7976931348623159e308"), Kind::OutOfRange, 1, 0,
         "-1.7976931348623159e308"},
        {beamTextWith(2, hugeExponent), Kind::OutOfRange, 2, 0,
         hugeExponent.substr(0, 30) + "\u2026"},
        // The first fault in the file is the one reported.
        {"300,x,402,1e999\r\n", Kind::NotANumber, 2, 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parametersFromText(c.text, false);
        const auto* error = std::get_if<StorageError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->kind, c.kind) << error->message();
        EXPECT_EQ(error->valueNumber, c.valueNumber);
        EXPECT_EQ(error->valuesFound, c.valuesFound);
        EXPECT_EQ(error->detail, c.detail);
        EXPECT_EQ(error->path, "");
    }
}

// A text that passes as a whole file is refused here, since a 25 at the end of what was read could
// be the start of 250. Too few values give TooLarge as well, not TooFewValues, because the others
// may lie further on.
TEST(ParameterText, ValueRunningIntoTheEndOfWhatWasReadIsIncomplete) {
    struct Case {
        const char* name;
        std::string text;
        bool complete;
    };
    const Case cases[] = {
        {"seventh value ends at the end", "300,50,402,450,982\r\n400,25", false},
        {"seventh value ended by its line end", kBeamText, true},
        {"fewer than seven values", "300,50,402", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parametersFromText(c.text, true);
        if (c.complete) {
            ASSERT_TRUE(std::holds_alternative<SectionParameters>(parsed));
            EXPECT_EQ(bitsOf(std::get<SectionParameters>(parsed)), bitsOf(kBeam));
        } else {
            ASSERT_TRUE(std::holds_alternative<StorageError>(parsed));
            EXPECT_EQ(std::get<StorageError>(parsed).kind, Kind::TooLarge);
        }
    }
}

} // namespace
