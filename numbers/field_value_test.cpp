/*
 * Compares fieldValue with std::from_chars on a list of chosen decimals and on 20000 generated
 * ones, which join the same list and pass through the same checks. No field starts with a plus
 * sign, because from_chars does not accept one.
 */
#include "field_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace {

// Most values take a shortcut past from_chars; every decimal must still read as from_chars reads
// it, bit for bit, on both sides of where the shortcut stops (15 digits, an exponent).
TEST(FieldValue, ReadsAsFromCharsReadsIt) {
    // "999999999999999" has 15 digits and takes the shortcut, "9999999999999999" has 16 and does
    // not. Leading zeros count as digits too, so "0.000000000000001" is also past the limit.
    std::vector<std::string> fields = {
        "0",
        "-0",
        "0.0",
        "-0.000",
        ".1",
        "1.",
        "27.5",
        "0.3",
        "2.675",
        "1e2",
        "1.5E-3",
        "999999999999999",
        "9999999999999999",
        "9007199254740993",
        "0.000000000000001",
        "0.0000000000000001",
        "1.00000000000001",
        "1.000000000000001",
        "123456789.012345",
        "123456789.0123456",
        "000000000000000000001",
        "0.1000000000000000055511151231257827",
    };
    // The fixed seed gives the same fields on each run.
    std::mt19937_64 engine(7);
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 0 to 63 bits varies the length; unshifted numbers would nearly all have 19
        // or 20 digits.
        const std::string digits = std::to_string(engine() >> (engine() % 64));
        // The point may land at either end, giving forms such as ".5" and "5.".
        const std::size_t point = engine() % (digits.size() + 1);
        std::string field(engine() % 4 == 0 ? "-" : "");
        field.append(digits, 0, point);
        field += '.';
        field.append(digits, point);
        if (engine() % 8 == 0) {
            field += 'e';
            field += std::to_string(static_cast<int>(engine() % 41) - 20);
        }
        fields.push_back(field);
    }
    for (const std::string& field : fields) {
        double expected = 0;
        const auto [end, status] =
            std::from_chars(field.data(), field.data() + field.size(), expected);
        ASSERT_TRUE(status == std::errc() && end == field.data() + field.size()) << field;
        const auto value = fieldValue(field);
        ASSERT_TRUE(std::holds_alternative<double>(value)) << field;
        // Comparing bits tells -0.0 from 0.0, which == does not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(value)),
                  std::bit_cast<std::uint64_t>(expected))
            << field;
    }
}

} // namespace
