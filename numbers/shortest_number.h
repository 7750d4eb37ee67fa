#pragma once

#include <string>

// Appends the shortest digits that read back as the same double: plain decimal form from 0.0001
// up to 1e15, exponent form beyond, the point as decimal separator; the very text that
// std::to_chars writes in those forms.
void appendNumber(std::string& out, double value);
