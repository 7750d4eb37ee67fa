#pragma once

#include <string>
#include <string_view>
#include <utility>

// How the sheet and the notes print a number: fixed decimals, the given decimal separator, no
// grouping.
// A zero prints without a sign.
[[nodiscard]] std::string fixedText(double value, int decimals, std::string_view separator);

// Two numbers that a test compares, with at least the given decimals and as many more as it
// takes to tell them apart; numbers that are equal print equal.
[[nodiscard]] std::pair<std::string, std::string>
comparedTexts(double left, double right, int decimals, std::string_view separator);

// A depth or a force as the sheet prints it with its unit: two decimals, then " mm" or " kN".
[[nodiscard]] std::string millimetresText(double millimetres, std::string_view separator);
[[nodiscard]] std::string kilonewtonsText(double kilonewtons, std::string_view separator);

// A box's text for an input value, with the regional separator in place of the point.
[[nodiscard]] std::string inputText(double value, std::string_view separator);
