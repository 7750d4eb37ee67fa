#include "conversions.h"

#include "decimal_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

namespace {

// Only these three vanish; a carriage return or a non-breaking space is one more character
// that ends the number.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string withoutBlanks(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact),
                 [](char c) { return !isBlank(c); });
    return compact;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// -1 for a character that is not a digit of the radix (8 or 16).
int digitValue(char c, int radix) {
    int value = -1;
    if (isDecimalDigit(c)) {
        value = c - '0';
    } else if (upper(c) >= 'A' && upper(c) <= 'F') {
        value = upper(c) - 'A' + 10;
    }
    return value < radix ? value : -1;
}

// The digits after &H or &O. The width is that of the value, so leading zeros are free: the
// classic 16-bit reading of &HFFFF as -1 must not turn into 65535 because of a 0 in front.
std::optional<double> radixInteger(std::string_view digits, int radix) {
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = digitValue(c, radix);
        if (digit < 0) {
            break;
        }
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFF'FFFFu) {
            return std::nullopt;
        }
    }
    if (value <= 0xFFFFu) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<double> decimalNumber(std::string_view compact) {
    // One sign at most: "+-5" and "--5" hold no digit right after their sign and so read as 0.
    const std::size_t signLength =
        !compact.empty() && (compact[0] == '+' || compact[0] == '-') ? 1 : 0;
    const DecimalDigits number = decimalDigitsAtFront(compact.substr(signLength), "eEdD");
    if (!number.hasDigit()) {
        return 0.0;
    }
    // from_chars takes a minus sign but no plus sign, and E but not D.
    const std::size_t from = compact[0] == '+' ? 1 : 0;
    std::string text(compact.substr(from, signLength + number.length() - from));
    if (!number.exponent.empty()) {
        text[text.size() - number.exponent.size()] = 'e';
    }
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general)
            .ec == std::errc::result_out_of_range) {
        // The same report covers both ends of the range; only the large end is a failure, the
        // small one is a zero of the number's sign.
        if (beyondLargestDouble(number)) {
            return std::nullopt;
        }
        return compact[0] == '-' ? -0.0 : 0.0;
    }
    return value;
}

// The radix of a text without blanks that starts "&H" (16) or "&O" (8); else 0. A sign in front
// of &H is a sign with no digit after it, so "-&H10" reads as 0.
int radixOf(std::string_view compact) {
    if (compact.size() >= 2 && compact[0] == '&') {
        if (upper(compact[1]) == 'H') {
            return 16;
        }
        if (upper(compact[1]) == 'O') {
            return 8;
        }
    }
    return 0;
}

// parseNumber of a text with its blanks taken out.
std::optional<double> compactNumber(std::string_view compact) {
    if (const int radix = radixOf(compact); radix != 0) {
        return radixInteger(compact.substr(2), radix);
    }
    return decimalNumber(compact);
}

} // namespace

std::optional<double> parseNumber(std::string_view text) {
    return compactNumber(withoutBlanks(text));
}

namespace {

// ",000" once or more, and nothing else: digits grouped by thousands.
bool inGroupsOfThree(std::string_view rest) {
    constexpr std::size_t kGroup = 4;
    if (rest.empty() || rest.size() % kGroup != 0) {
        return false;
    }
    for (std::size_t at = 0; at < rest.size(); at += kGroup) {
        if (rest[at] != ',' ||
            !std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                         rest.begin() + static_cast<std::ptrdiff_t>(at + kGroup), isDecimalDigit)) {
            return false;
        }
    }
    return true;
}

} // namespace

BoxTextReading readBoxText(std::string_view text, bool decimalComma) {
    BoxTextReading reading;
    const std::string compact = withoutBlanks(text);
    reading.value = compactNumber(compact);
    if (compact.empty()) {
        reading.fault = BoxTextFault::Empty;
        return reading;
    }
    if (radixOf(compact) != 0) {
        reading.fault = reading.value ? BoxTextFault::Radix : BoxTextFault::OutOfRange;
        reading.number = compact;
        return reading;
    }
    const std::size_t signLength = compact[0] == '+' || compact[0] == '-' ? 1 : 0;
    const std::string_view unsignedPart = std::string_view(compact).substr(signLength);
    const DecimalDigits number = decimalDigitsAtFront(unsignedPart, "eEdD");
    if (!number.hasDigit()) {
        reading.fault = BoxTextFault::NoNumber;
        return reading;
    }
    const std::size_t read = signLength + number.length();
    reading.number = compact.substr(0, read);
    if (!reading.value) {
        reading.fault = BoxTextFault::OutOfRange;
        return reading;
    }
    if (read < compact.size()) {
        const std::string_view rest = std::string_view(compact).substr(read);
        if (rest.size() > 1 && rest[0] == ',' && isDecimalDigit(rest[1])) {
            const bool grouping = !decimalComma && !number.hasPoint && number.exponent.empty() &&
                                  inGroupsOfThree(rest);
            reading.fault = grouping ? BoxTextFault::GroupingComma : BoxTextFault::DecimalComma;
        } else {
            reading.fault = BoxTextFault::TextAfter;
        }
        return reading;
    }
    if (compact.size() != text.size()) {
        reading.fault = BoxTextFault::Blanks;
        return reading;
    }
    const bool leadingZero = number.integerDigits.empty() ||
                             number.integerDigits.find_first_not_of('0') == std::string_view::npos;
    if (decimalComma && number.hasPoint && number.fractionDigits.size() == 3 &&
        number.exponent.empty() && !leadingZero) {
        reading.fault = BoxTextFault::GroupingPoint;
    }
    return reading;
}

namespace {

constexpr int kSignificantDigits = 15;

// Plain decimal from 0.00001 up to 15 integer digits. Above, a plain form would need zeros that
// are not significant digits; below, the leading zeros alone would fill most of a box.
constexpr int kSmallestPlainExponent = -5;
constexpr int kLargestPlainExponent = kSignificantDigits - 1;

// The text of a non-finite value as to_chars writes it ("inf", "-inf", "nan"); parseNumber reads
// it as 0, so a box never shows a number it does not hold.
std::string shortestText(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

struct SignificantDigits {
    bool negative = false;
    std::string digits; // first digit non-zero, no trailing zeros
    int exponent = 0;   // decimal exponent of the first digit
};

SignificantDigits roundedToSignificantDigits(double value) {
    // "-d.dddddddddddddde-ddd" at most.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));

    SignificantDigits rounded;
    std::size_t at = 0;
    rounded.negative = text[at] == '-';
    at += rounded.negative ? 1 : 0;
    rounded.digits.push_back(text[at]);
    rounded.digits.append(text.substr(at + 2, kSignificantDigits - 1));

    std::string_view exponentText = text.substr(text.find('e') + 1);
    if (exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(),
                    rounded.exponent);

    // The largest doubles round to 1.79769313486232E+308, which lies beyond every double and
    // would not read back; they keep the 15-digit value just below instead.
    constexpr std::string_view largestReadableDigits = "179769313486231";
    if (rounded.exponent == std::numeric_limits<double>::max_exponent10 &&
        rounded.digits > largestReadableDigits) {
        rounded.digits = largestReadableDigits;
    }

    rounded.digits.erase(rounded.digits.find_last_not_of('0') + 1);
    return rounded;
}

std::string plainLayout(const SignificantDigits& rounded) {
    std::string text = rounded.negative ? "-" : "";
    const int integerDigits = rounded.exponent + 1;
    if (integerDigits <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-integerDigits), '0');
        text += rounded.digits;
        return text;
    }
    const auto integerCount = static_cast<std::size_t>(integerDigits);
    if (rounded.digits.size() <= integerCount) {
        text += rounded.digits;
        text.append(integerCount - rounded.digits.size(), '0');
        return text;
    }
    text += std::string_view(rounded.digits).substr(0, integerCount);
    text += '.';
    text += std::string_view(rounded.digits).substr(integerCount);
    return text;
}

std::string exponentLayout(const SignificantDigits& rounded) {
    std::string text = rounded.negative ? "-" : "";
    text += rounded.digits.front();
    if (rounded.digits.size() > 1) {
        text += '.';
        text += std::string_view(rounded.digits).substr(1);
    }
    text += rounded.exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(rounded.exponent);
    if (magnitude < 10) {
        text += '0';
    }
    text += std::to_string(magnitude);
    return text;
}

} // namespace

std::string formatNumber(double value) {
    if (!std::isfinite(value)) {
        return shortestText(value);
    }
    // Negative zero too: the box would read "-0" as zero anyway.
    if (value == 0.0) {
        return "0";
    }
    const SignificantDigits rounded = roundedToSignificantDigits(value);
    if (rounded.exponent >= kSmallestPlainExponent && rounded.exponent <= kLargestPlainExponent) {
        return plainLayout(rounded);
    }
    return exponentLayout(rounded);
}

namespace {

// The third decimal of a double is exactly 5 with nothing after it only for the fractions
// .125, .375, .625 and .875, the odd eighths. Both steps are exact for every double.
bool isHalfwayBetweenCents(double magnitude) {
    const double eighths = (magnitude - std::floor(magnitude)) * 8.0;
    return eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0;
}

// "I.dd" of a finite non-negative value, rounded on its exact binary value. to_chars rounds
// correctly but breaks a tie to even (0.125 to 0.12); the moment breaks it away from zero.
// A tie's digits are exact at three decimals and end in 25 or 75, so raising the second
// decimal never carries.
std::string twoDecimals(double magnitude) {
    // 309 integer digits for the largest double, the point and three decimals.
    std::array<char, 320> buffer{};
    const bool halfway = isHalfwayBetweenCents(magnitude);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, halfway ? 3 : 2);
    std::string text(buffer.data(), result.ptr);
    if (halfway) {
        text.pop_back();
        ++text.back();
    }
    return text;
}

} // namespace

std::string formatMoment(double value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) {
        return shortestText(value);
    }
    const std::string fixed = twoDecimals(std::fabs(value));
    // What shows as zero is zero to the reader, and "-00.00" would suggest a small negative moment.
    const bool showsMinus = std::signbit(value) && fixed != "0.00";
    const std::size_t point = fixed.size() - 3;
    std::string text = showsMinus ? "-" : "";
    if (point < 2) {
        text += '0';
    }
    text += std::string_view(fixed).substr(0, point);
    text += decimalSeparator;
    text += std::string_view(fixed).substr(point + 1);
    return text;
}
