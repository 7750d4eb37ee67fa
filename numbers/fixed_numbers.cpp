/*
 * Formats doubles as text with the caller's decimal separator, at a fixed number of decimals or
 * with as many as it takes to tell two values apart. The text is first built with a point, and
 * withSeparator swaps it as the last step on the number, so the checks on digits and signs before
 * it can rely on the point.
 */
#include "fixed_numbers.h"

#include "conversions.h"

#include <array>
#include <charconv>

namespace {

std::string withSeparator(std::string text, std::string_view separator) {
    // A text without a point, such as a whole number, passes unchanged.
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, separator);
    }
    return text;
}

// Where fixed notation cannot tell two doubles apart any more (a distance below 1e-60), the
// shortest text that reads back to each one can.
std::string shortestText(double value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string("?");
}

constexpr int kMostDecimals = 60;

} // namespace

std::string fixedText(double value, int decimals, std::string_view separator) {
    // 1e308 with 60 decimals needs 370 characters.
    std::array<char, 400> buffer{};
    // -0.0 == 0 holds as well, so a negative zero loses its sign here.
    const double unsigned0 = value == 0 ? 0.0 : value;
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), unsigned0,
                                            std::chars_format::fixed, decimals);
    // More decimals than the buffer can hold end here, with the shortest text instead.
    if (error != std::errc{}) {
        return withSeparator(shortestText(value), separator);
    }
    std::string text(buffer.data(), end);
    // A negative value that rounds to zero at this precision is still shown as zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        // With 2 decimals, -0.004 becomes "-0.00" and then "0.00".
        text.erase(0, 1);
    }
    return withSeparator(std::move(text), separator);
}

std::pair<std::string, std::string> comparedTexts(double left, double right, int decimals,
                                                  std::string_view separator) {
    // 1.001 and 1.002 at 2 decimals are both "1.00"; at 3 they differ, and both are returned with
    // 3. A start above kMostDecimals skips the loop.
    for (int places = decimals; places <= kMostDecimals; ++places) {
        std::string l = fixedText(left, places, separator);
        std::string r = fixedText(right, places, separator);
        // Equal values return at the first precision, since no further decimal would separate
        // them.
        if (l != r || left == right) {
            return {std::move(l), std::move(r)};
        }
    }
    return {withSeparator(shortestText(left), separator),
            withSeparator(shortestText(right), separator)};
}

std::string inputText(double value, std::string_view separator) {
    return withSeparator(formatNumber(value), separator);
}

std::string millimetresText(double millimetres, std::string_view separator) {
    return fixedText(millimetres, 2, separator) + " mm";
}

std::string kilonewtonsText(double kilonewtons, std::string_view separator) {
    return fixedText(kilonewtons, 2, separator) + " kN";
}
