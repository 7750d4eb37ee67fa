#pragma once

#include "field_value.h"

#include <cstdint>
#include <string>
#include <string_view>

// The decimal-mark rule of a schedule's values, as spreadsheets write them under regional
// settings: a comma or a point is either the decimal mark or the mark that groups thousands,
// never both in one file, and a grouping mark counts only between groups of exactly three digits
// ("1.250,5", "1,250.5"). The rule is a step before the field rule (readFieldValue): a value that
// a caller knows to be a plain decimal-point number, such as a workbook's numeric cell, skips it.

// What a file's values use as the decimal mark: settled by an option or by a value that can be
// read only one way, or not yet (or never) settled.
enum class DecimalMarks : std::uint8_t {
    Unsettled, // a value with a comma or point is read the one way it can be, if there is one
    Point,     // "1,250.5"
    Comma,     // "1.250,5"
};

// What one value's comma or point tells of the file's decimal mark.
enum class MarkSign : std::uint8_t {
    None,   // no comma or point, or no number either way
    Point,  // a number only with the point as decimal mark ("27.5", "0.500", "1,250.5")
    Comma,  // a number only with the comma as decimal mark ("27,5", "0,5", "1.250,5")
    Either, // a number both ways, of two values ("2.000", "2,000", "1.250")
};

[[nodiscard]] MarkSign markSignOf(std::string_view field);

// Why a value with a comma or point holds no number under the file's decimal marks.
enum class MarkFault : std::uint8_t {
    None,
    PointEitherWay,  // unsettled, and its point may be either mark
    CommaEitherWay,  // unsettled, and its comma may be either mark
    NotPointDecimal, // the file's decimal mark is the point; the value is a number only with a
                     // comma
    NotCommaDecimal, // the file's decimal mark is the comma; the value is a number only with a
                     // point
};

// The value of a field under the file's decimal marks, blanks around it already taken off:
// true with the value, false with the field rule's fault or, where the field's marks are at
// fault, markFault (otherwise MarkFault::None). A field without comma and point goes straight to
// readFieldValue, as does one without a comma where the point is the decimal mark.
[[nodiscard]] bool readMarkedValueWithMarks(std::string_view field, DecimalMarks marks,
                                            double& value, FieldFault& fault, MarkFault& markFault);
// Inline, for the common cases: a schedule's every value passes here, most of them short.
[[nodiscard]] inline bool readMarkedValue(std::string_view field, DecimalMarks marks, double& value,
                                          FieldFault& fault, MarkFault& markFault) {
    // Where the point is the decimal mark, what the field rule reads is read right: a comma
    // makes it fail.
    if (marks == DecimalMarks::Point && readFieldValue(field, value, fault)) {
        markFault = MarkFault::None;
        return true;
    }
    return readMarkedValueWithMarks(field, marks, value, fault, markFault);
}

// The sentence of a value refused for its marks, as valueFaultText gives one for the field rule:
// for example value As ("2.000") may be read two ways: ...
[[nodiscard]] std::string markFaultText(std::string_view name, MarkFault fault,
                                        const std::string& excerpt);
