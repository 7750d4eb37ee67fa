#include "field_value.h"

#include "decimal_digits.h"

#include <QChar>

#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t kExcerptBytes = 30;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The code point that opens the text and the number of its bytes. A byte that does not start a
// well-formed UTF-8 sequence counts as one character of its own, the replacement character.
std::pair<char32_t, std::size_t> leadingCharacter(std::string_view text) {
    const auto byteAt = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byteAt(0);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    const std::size_t length = lead >= 0xC2U && lead <= 0xDFU   ? 2
                               : lead >= 0xE0U && lead <= 0xEFU ? 3
                               : lead >= 0xF0U && lead <= 0xF4U ? 4
                                                                : 0;
    const std::pair<char32_t, std::size_t> invalid{QChar::ReplacementCharacter, 1};
    if (length == 0 || text.size() < length) {
        return invalid;
    }
    char32_t c = lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byteAt(i) & 0xC0U) != 0x80U) {
            return invalid;
        }
        c = (c << 6U) | (byteAt(i) & 0x3FU);
    }
    // Overlong forms and surrogates are not UTF-8 either.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return invalid;
    }
    return {c, length};
}

bool printable(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return c != QChar::ReplacementCharacter && QChar::isPrint(c) &&
           category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
constexpr bool kDoublesRoundOnce = true;
#else
constexpr bool kDoublesRoundOnce = false;
#endif

constexpr std::size_t kExactDigits = 15; // 10^15 < 2^53
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The value of a field that is a plain decimal, digits with at most one point and no exponent,
// of at most 15 digits, which most values are, in one pass and without from_chars: its digits as
// a whole number and the power of ten that scales it are both exact doubles, so that one
// division rounds once, to the double nearest the decimal, which is what from_chars gives.
// Where doubles are evaluated in a wider format that division would round twice, so there the
// value is left to from_chars.
std::optional<double> shortDecimalValue(std::string_view text) {
    if (!kDoublesRoundOnce || text.empty() || text.size() > kExactDigits + 1) {
        return std::nullopt;
    }
    std::uint64_t digits = 0;
    std::size_t digitCount = 0;
    std::size_t point = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            digits = (digits * 10) + static_cast<std::uint64_t>(c - '0');
            ++digitCount;
        } else if (c == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0 || digitCount > kExactDigits) {
        return std::nullopt;
    }
    const auto whole = static_cast<double>(digits);
    // A division is slow, and a whole number, the commonest value, needs none.
    const std::size_t fractionDigits =
        point == std::string_view::npos ? 0 : text.size() - point - 1;
    return fractionDigits == 0 ? whole : whole / kPowersOfTen[fractionDigits];
}

std::string quoted(const std::string& excerpt) {
    return excerpt.empty() ? std::string() : " (\"" + excerpt + "\")";
}

} // namespace

// The field as it can stand inside a one-line message: what is not printable text (control
// characters, bytes that are no UTF-8, invisible marks such as a second byte-order mark) would
// break the line, vanish or show as a replacement glyph, so it becomes "?"; a long field would
// swamp the sentence, so it is cut on a character boundary and marked as cut.
std::string excerptOf(std::string_view field) {
    std::string excerpt;
    std::size_t at = 0;
    while (at < field.size()) {
        const auto [c, size] = leadingCharacter(field.substr(at));
        if (at + size > kExcerptBytes) {
            break;
        }
        if (printable(c)) {
            excerpt.append(field.substr(at, size));
        } else {
            excerpt += '?';
        }
        at += size;
    }
    if (at < field.size()) {
        excerpt += "\u2026";
    }
    return excerpt;
}

bool readFieldValue(std::string_view field, double& value, FieldFault& fault) {
    bool negative = false;
    std::string_view unsignedPart = field;
    if (!unsignedPart.empty() && (unsignedPart.front() == '+' || unsignedPart.front() == '-')) {
        negative = unsignedPart.front() == '-';
        unsignedPart.remove_prefix(1);
    }
    if (const auto shortValue = shortDecimalValue(unsignedPart)) {
        value = negative ? -*shortValue : *shortValue;
        return true;
    }
    // from_chars alone would also take "inf", "nan" and a number followed by other text.
    const DecimalDigits number = decimalDigitsAtFront(unsignedPart, "eE");
    if (!number.hasDigit() || number.length() != unsignedPart.size()) {
        fault = FieldFault::NotANumber;
        return false;
    }
    double magnitude = 0;
    const char* const end = unsignedPart.data() + unsignedPart.size();
    const auto [stop, status] =
        std::from_chars(unsignedPart.data(), end, magnitude, std::chars_format::general);
    if (status == std::errc::result_out_of_range) {
        if (beyondLargestDouble(number)) {
            fault = FieldFault::OutOfRange;
            return false;
        }
        magnitude = 0;
    } else if (status != std::errc{} || stop != end) {
        fault = FieldFault::NotANumber;
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

std::string valueFaultText(std::string_view name, FieldFault fault, const std::string& excerpt) {
    std::string text(name);
    if (fault == FieldFault::OutOfRange) {
        return text + quoted(excerpt) + " is too large for a number.";
    }
    return text + (excerpt.empty() ? " is empty." : quoted(excerpt) + " is not a number.");
}
