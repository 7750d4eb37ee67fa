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
