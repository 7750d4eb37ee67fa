/*
 * Supplies one sample beam, both as values and as the text of its file, the limits of double that
 * the parser's edge cases need, and helpers to compare records and to spoil one field of the text.
 */
#pragma once

// Records and texts that the tests of the text rule and of the file share.

#include "section.h"
#include "section_records.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace parameter_tests {

using Bits = std::array<std::uint64_t, 7>;

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kMax = std::numeric_limits<double>::max();
inline constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
// One step below the smallest normal double, so every bit of its fraction is set.
inline constexpr double kLargestSubnormal = 2.2250738585072009e-308;

inline constexpr Values kBeam = {300, 50, 402, 450, 982, 400, 25};
inline const std::string kBeamText = "300,50,402,450,982\r\n400,25\r\n";

// Bit patterns tell -0.0 from 0.0 and let a NaN equal itself, neither of which == on doubles does.
inline Bits bitsOf(const SectionParameters& r) {
    return {std::bit_cast<std::uint64_t>(r.b),       std::bit_cast<std::uint64_t>(r.dPrime),
            std::bit_cast<std::uint64_t>(r.AsPrime), std::bit_cast<std::uint64_t>(r.d),
            std::bit_cast<std::uint64_t>(r.As),      std::bit_cast<std::uint64_t>(r.fy),
            std::bit_cast<std::uint64_t>(r.fc)};
}

inline Bits bitsOf(const Values& v) {
    return bitsOf(recordOf(v));
}

// The beam's file with one field's text replaced (position 1 to 7).
inline std::string beamTextWith(int position, const std::string& field) {
    std::vector<std::string> fields = {"300", "50", "402", "450", "982", "400", "25"};
    // The field goes in as it stands, so a comma inside it makes one more value. A position
    // outside 1 to 7 would index past the vector.
    fields[static_cast<std::size_t>(position - 1)] = field;
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Line ends follow the fifth and seventh fields: position 3 with 12abc gives
        // 300,50,12abc,450,982 on the first line and 400,25 on the second.
        text += fields[i] + (i == 4 || i == 6 ? "\r\n" : ",");
    }
    return text;
}

} // namespace parameter_tests
