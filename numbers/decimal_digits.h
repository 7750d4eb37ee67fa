#pragma once

#include <cstddef>
#include <string_view>

// The scanner of decimal numbers: the file's rule (a whole field) and the boxes' rule (the front
// of a text) both find a number's parts through it; the file's rule reads plain decimals of at
// most 15 digits on a faster path of its own first. No Qt, no files.

// The parts of an unsigned decimal number at the front of a text: digits with at most one point
// before, among or after them, then an exponent (one of the caller's exponent letters, an
// optional sign, digits). An exponent without a digit is no part of the number: "2E" is the
// number 2 followed by other text.
struct DecimalDigits {
    std::string_view integerDigits;
    bool hasPoint = false;
    std::string_view fractionDigits;
    std::string_view exponent; // the letter with its sign and digits; empty when there is none

    [[nodiscard]] bool hasDigit() const {
        return !integerDigits.empty() || !fractionDigits.empty();
    }
    [[nodiscard]] std::size_t length() const {
        return integerDigits.size() + (hasPoint ? 1 : 0) + fractionDigits.size() + exponent.size();
    }
};

[[nodiscard]] DecimalDigits decimalDigitsAtFront(std::string_view text,
                                                 std::string_view exponentLetters);

// For a number that std::from_chars found out of range: whether it lies beyond the largest
// double rather than below the smallest. The two limits lie more than 600 powers of ten apart,
// so the power of ten of the first significant digit settles it.
[[nodiscard]] bool beyondLargestDouble(const DecimalDigits& number);
