/*
 * Runs readBoxText over a table of texts, twice per text: once as under a decimal point and once
 * as under a decimal comma. A row holds a fault for both settings but a single number string,
 * since the setting may change the fault and not the part read. The table carries no expected
 * doubles; the value is compared with what parseNumber gives for the same text.
 */
#include "conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether a box's text is read whole: the fault and the part read, under a decimal point and
// under a decimal comma. The value is always parseNumber's.
TEST(ReadBoxText, TellsWhereTheValueReadIsNotWhatTheWholeTextSays) {
    struct Case {
        std::string text;
        BoxTextFault underPoint;
        BoxTextFault underComma;
        // Empty where no digit was read. An OutOfRange row still has its text here, although the
        // reading has no value.
        std::string number;
    };
    using F = BoxTextFault;
    // Several rows pin down which fault wins. "1,50" is no group of three, and "1.5,000" already
    // has a point, so both stay DecimalComma under a point. "2.000E1" has an exponent, which rules
    // out GroupingPoint.
    const std::vector<Case> cases{
        {"300", F::None, F::None, "300"},
        {"-2.5E+3", F::None, F::None, "-2.5E+3"},
        {"+.5", F::None, F::None, "+.5"},
        {"5.", F::None, F::None, "5."},
        {"2.5d2", F::None, F::None, "2.5d2"},
        {"", F::Empty, F::Empty, ""},
        {" \t", F::Empty, F::Empty, ""},
        {"abc", F::NoNumber, F::NoNumber, ""},
        {"-", F::NoNumber, F::NoNumber, ""},
        {".", F::NoNumber, F::NoNumber, ""},
        {"12abc", F::TextAfter, F::TextAfter, "12"},
        {"2E", F::TextAfter, F::TextAfter, "2"},
        {"300\r", F::TextAfter, F::TextAfter, "300"},
        {"27,5", F::DecimalComma, F::DecimalComma, "27"},
        {"1,500", F::GroupingComma, F::DecimalComma, "1"},
        {"1,500,000", F::GroupingComma, F::DecimalComma, "1"},
        {"1,50", F::DecimalComma, F::DecimalComma, "1"},
        {"1.5,000", F::DecimalComma, F::DecimalComma, "1.5"},
        {"1,", F::TextAfter, F::TextAfter, "1"},
        {"3 00", F::Blanks, F::Blanks, "300"},
        {"300 ", F::Blanks, F::Blanks, "300"},
        {"&H7D0", F::Radix, F::Radix, "&H7D0"},
        {"&o17", F::Radix, F::Radix, "&o17"},
        {"&H1FFFFFFFF", F::OutOfRange, F::OutOfRange, "&H1FFFFFFFF"},
        {"1E400", F::OutOfRange, F::OutOfRange, "1E400"},
        {"2.000", F::None, F::GroupingPoint, "2.000"},
        {"-12.500", F::None, F::GroupingPoint, "-12.500"},
        {"0.125", F::None, F::None, "0.125"},
        {".125", F::None, F::None, ".125"},
        {"2.0005", F::None, F::None, "2.0005"},
        {"2.000E1", F::None, F::None, "2.000E1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << '"');
        for (const bool comma : {false, true}) {
            const BoxTextReading reading = readBoxText(c.text, comma);
            EXPECT_EQ(reading.fault, comma ? c.underComma : c.underPoint) << "comma " << comma;
            // Compares optionals, so an OutOfRange row passes when both sides are without a value.
            EXPECT_EQ(reading.value, parseNumber(c.text));
            EXPECT_EQ(reading.number, c.number);
        }
    }
}

} // namespace
