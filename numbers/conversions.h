#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number a box's text stands for, read from its front; no digit gives 0. No value for a
// number beyond the range of a double or a hexadecimal or octal one wider than 32 bits.
[[nodiscard]] std::optional<double> parseNumber(std::string_view text);

// A box's text for a value: 15 significant digits, plain decimal where one exists, point only.
std::string formatNumber(double value);

// The moment as the pattern "00.00", with the given decimal separator (may be several bytes).
std::string formatMoment(double value, std::string_view decimalSeparator);

// Whether the value parseNumber reads from a box's text is what the whole text says, and where
// not, why.
enum class BoxTextFault {
    None,          // a plain number: optional sign, digits with at most one point, optional
                   // exponent (E or D), nothing else
    Empty,         // no text, or only blanks: read as 0
    NoNumber,      // no digit at the front: read as 0
    TextAfter,     // a number at the front, and more text after it that is not read
    DecimalComma,  // the text after the number starts with a comma and a digit, as a regional
                   // decimal comma does: "27,5" reads as 27
    GroupingComma, // under a decimal point: whole digits grouped by commas in threes, as
                   // thousands separators stand: "1,500" reads as 1
    Blanks,        // blanks, tabs or line feeds inside, left out: "3 00" reads as 300
    Radix,         // a hexadecimal or octal number (&H, &O)
    OutOfRange,    // no value: beyond the range of a double, or wider than 32 bits
    GroupingPoint, // under a decimal comma: a point before exactly three digits, as a
                   // thousands separator stands there: "2.000" reads as 2, not 2000
};

struct BoxTextReading {
    BoxTextFault fault = BoxTextFault::None;
    std::optional<double> value; // parseNumber's: none only for OutOfRange
    std::string number;          // the part read as the number, blanks left out: "27" of "27,5"
};

// decimalComma: the user's regional decimal separator is a comma, so that a point before three
// digits is likely meant to group thousands. A point before three digits after a lone zero
// (0.125) is read as meant: no thousands start with a zero.
[[nodiscard]] BoxTextReading readBoxText(std::string_view text, bool decimalComma);
