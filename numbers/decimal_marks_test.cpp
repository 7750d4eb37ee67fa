/*
 * Checks how a value with a comma or point is read under each setting of the file's decimal mark,
 * and how a refusal is worded. The first test runs a table: each row goes once through markSignOf,
 * then through readMarkedValue under the three settings in turn. The second test looks at the
 * sentences of markFaultText for the two faults of a value that reads both ways.
 */
#include "decimal_marks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

constexpr auto U = DecimalMarks::Unsettled;
constexpr auto P = DecimalMarks::Point;
constexpr auto C = DecimalMarks::Comma;

// An empty optional means that the reading must be refused. With MarkFault::None beside it, the
// field is no number under either mark; another fault says that the marks are to blame. A {} in a
// fault's place is MarkFault::None, the enumerator with value 0.
struct Case {
    std::string_view field;
    MarkSign sign;
    // The value, or the fault, under each of the file's decimal marks.
    std::optional<double> unsettled, point, comma;
    MarkFault unsettledFault = MarkFault::None, pointFault = MarkFault::None,
              commaFault = MarkFault::None;
};

// A grouping mark counts only between groups of exactly three digits; a value that reads one
// way only tells the file's mark, one that reads two ways is refused until the file is settled.
TEST(DecimalMarks, ReadsAValueByTheFilesMarkAndRefusesWhatReadsTwoWays) {
    // "2.000" is 2 with a decimal point and 2000 with a grouping point, so it is refused while
    // unsettled. "0.500" and "1234,567" look similar but read one way only: a first group may not
    // begin with 0 or have four digits. "1.250.000" has two points, so they can only group.
    const Case cases[] = {
        {"2000", MarkSign::None, 2000, 2000, 2000},
        {"27.5", MarkSign::Point, 27.5, 27.5, {}, {}, {}, MarkFault::NotCommaDecimal},
        {"27,5", MarkSign::Comma, 27.5, {}, 27.5, {}, MarkFault::NotPointDecimal},
        {"0,5", MarkSign::Comma, 0.5, {}, 0.5, {}, MarkFault::NotPointDecimal},
        {"0.500", MarkSign::Point, 0.5, 0.5, {}, {}, {}, MarkFault::NotCommaDecimal},
        {"2.000", MarkSign::Either, {}, 2, 2000, MarkFault::PointEitherWay},
        {"-1.250", MarkSign::Either, {}, -1.25, -1250, MarkFault::PointEitherWay},
        {"2,000", MarkSign::Either, {}, 2000, 2, MarkFault::CommaEitherWay},
        {"1.250,5", MarkSign::Comma, 1250.5, {}, 1250.5, {}, MarkFault::NotPointDecimal},
        {"1,250.5", MarkSign::Point, 1250.5, 1250.5, {}, {}, {}, MarkFault::NotCommaDecimal},
        {"1.250.000", MarkSign::Comma, 1250000, {}, 1250000, {}, MarkFault::NotPointDecimal},
        {"12,50", MarkSign::Comma, 12.5, {}, 12.5, {}, MarkFault::NotPointDecimal},
        {"1,2345", MarkSign::Comma, 1.2345, {}, 1.2345, {}, MarkFault::NotPointDecimal},
        {"1234,567", MarkSign::Comma, 1234.567, {}, 1234.567, {}, MarkFault::NotPointDecimal},
        {"1,5e3", MarkSign::Comma, 1500, {}, 1500, {}, MarkFault::NotPointDecimal},
        {"1,2,3", MarkSign::None, {}, {}, {}},
        {"1.2.3", MarkSign::None, {}, {}, {}},
        {"27,5x", MarkSign::None, {}, {}, {}},
        {",", MarkSign::None, {}, {}, {}},
        {"abc", MarkSign::None, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The sign depends on the field alone, so it is checked once, outside the loop over the
        // settings.
        EXPECT_EQ(markSignOf(c.field), c.sign) << c.field;
        const struct {
            DecimalMarks marks;
            std::optional<double> value;
            MarkFault fault;
        } readings[] = {{U, c.unsettled, c.unsettledFault},
                        {P, c.point, c.pointFault},
                        {C, c.comma, c.commaFault}};
        for (const auto& reading : readings) {
            double value = 0;
            FieldFault fault{};
            MarkFault markFault{};
            const bool read = readMarkedValue(c.field, reading.marks, value, fault, markFault);
            EXPECT_EQ(read, reading.value.has_value())
                << c.field << " under " << static_cast<int>(reading.marks);
            // EXPECT_EQ lets the test go on after a mismatch, so both sides are checked before the
            // optional is dereferenced.
            if (read && reading.value) {
                EXPECT_EQ(value, *reading.value) << c.field;
            }
            // Compared after a successful reading too, where the rows expect MarkFault::None.
            EXPECT_EQ(markFault, reading.fault)
                << c.field << " under " << static_cast<int>(reading.marks);
        }
    }
}

TEST(DecimalMarks, ANoteNamesBothOptionsWhereAValueReadsTwoWays) {
    EXPECT_EQ(markFaultText("value As", MarkFault::PointEitherWay, "2.000"),
              "value As (\"2.000\") may be read two ways: give --decimal-comma if its point "
              "groups thousands, --decimal-point if it is the decimal mark.");
    // For a comma the two options change places: a grouping comma calls for --decimal-point, where
    // a grouping point calls for --decimal-comma.
    const std::string comma = markFaultText("value As", MarkFault::CommaEitherWay, "2,000");
    EXPECT_NE(comma.find("--decimal-point if its comma groups thousands"), std::string::npos);
}

} // namespace
