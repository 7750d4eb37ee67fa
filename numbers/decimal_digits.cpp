/*
 * Splits the decimal number at the front of a text into its parts and tells, for a number outside
 * a double's range, which end it fell off. decimalDigitsAtFront measures runs of digits and hands
 * back views into the caller's text, so that text must outlive the result. beyondLargestDouble
 * then works from the positions of the digits, without computing the value.
 */
#include "decimal_digits.h"

#include <algorithm>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - from;
}

// Saturates far outside a double's range, so that an exponent of any length cannot overflow.
long long exponentValue(std::string_view exponent) {
    constexpr long long kSaturation = 1'000'000'000;
    if (exponent.empty()) {
        return 0;
    }
    // Index 0 is the exponent letter; index 1 exists because decimalDigitsAtFront keeps an
    // exponent only with a digit in it.
    std::size_t at = 1;
    const bool negative = exponent[at] == '-';
    if (exponent[at] == '+' || exponent[at] == '-') {
        ++at;
    }
    long long value = 0;
    for (; at < exponent.size(); ++at) {
        // Clamping at each step keeps the product within 10^10 before the digit is added.
        value = std::min(kSaturation, (value * 10) + (exponent[at] - '0'));
    }
    return negative ? -value : value;
}

} // namespace

DecimalDigits decimalDigitsAtFront(std::string_view text, std::string_view exponentLetters) {
    DecimalDigits number;
    std::size_t at = 0;
    number.integerDigits = text.substr(at, digitRun(text, at));
    at += number.integerDigits.size();
    if (at < text.size() && text[at] == '.') {
        number.hasPoint = true;
        ++at;
        number.fractionDigits = text.substr(at, digitRun(text, at));
        at += number.fractionDigits.size();
    }
    // A letter with no digit before it opens no exponent: ".e5" yields neither digits nor
    // exponent.
    if (number.hasDigit() && at < text.size() &&
        exponentLetters.find(text[at]) != std::string_view::npos) {
        std::size_t digitsAt = at + 1;
        if (digitsAt < text.size() && (text[digitsAt] == '+' || text[digitsAt] == '-')) {
            ++digitsAt;
        }
        const std::size_t digits = digitRun(text, digitsAt);
        if (digits > 0) {
            number.exponent = text.substr(at, digitsAt + digits - at);
        }
    }
    return number;
}

bool beyondLargestDouble(const DecimalDigits& number) {
    const auto integerLead = number.integerDigits.find_first_not_of('0');
    long long lead = 0; // the power of ten of the first significant digit, before the exponent
    if (integerLead != std::string_view::npos) {
        // In "00123" the first significant digit is at index 2 of 5, so lead is 2, for 10^2.
        lead = static_cast<long long>(number.integerDigits.size() - integerLead) - 1;
    } else {
        const auto fractionLead = number.fractionDigits.find_first_not_of('0');
        // "0.00123" gives -2 - 1 = -3.
        lead = -static_cast<long long>(fractionLead == std::string_view::npos
                                           ? number.fractionDigits.size()
                                           : fractionLead) -
               1;
    }
    // The sign is enough for a number already out of range: 1e400 gives 400, 0.001e-400 gives
    // -403.
    return lead + exponentValue(number.exponent) >= 0;
}
