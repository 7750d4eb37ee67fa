#include "decimal_marks.h"

#include <cstddef>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The field with its grouping marks taken out and its decimal mark made a point, as the field
// rule reads it, in `out`; false where a grouping mark stands anywhere but between the groups of
// the whole part: a first group of one to three digits that does not begin with 0, then groups
// of exactly three. Whatever else the field holds is left to the field rule.
bool withPointDecimal(std::string_view field, char decimal, char grouping, std::string& out) {
    out.clear();
    std::size_t at = 0;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        out += field[at++];
    }
    const std::size_t wholeStart = at;
    while (at < field.size() && isDigit(field[at])) {
        ++at;
    }
    std::size_t group = at - wholeStart;
    if (at < field.size() && field[at] == grouping) {
        if (group == 0 || group > 3 || field[wholeStart] == '0') {
            return false;
        }
        out.append(field.substr(wholeStart, group));
        while (at < field.size() && field[at] == grouping) {
            const std::size_t groupStart = ++at;
            while (at < field.size() && isDigit(field[at])) {
                ++at;
            }
            group = at - groupStart;
            if (group != 3) {
                return false;
            }
            out.append(field.substr(groupStart, 3));
        }
    } else {
        out.append(field.substr(wholeStart, group));
    }
    for (; at < field.size(); ++at) {
        const char c = field[at];
        if (c == grouping) {
            return false;
        }
        out += c == decimal ? '.' : c;
    }
    return true;
}

// Whether the field is a number with this decimal mark, and its value then.
bool readWith(std::string_view field, char decimal, char grouping, double& value,
              FieldFault& fault) {
    thread_local std::string plain;
    if (!withPointDecimal(field, decimal, grouping, plain)) {
        fault = FieldFault::NotANumber;
        return false;
    }
    return readFieldValue(plain, value, fault);
}

bool isNumberWith(std::string_view field, char decimal, char grouping) {
    double value = 0;
    FieldFault fault{};
    return readWith(field, decimal, grouping, value, fault) || fault == FieldFault::OutOfRange;
}

bool holdsMark(std::string_view field) {
    return field.find_first_of(",.") != std::string_view::npos;
}

} // namespace

MarkSign markSignOf(std::string_view field) {
    if (!holdsMark(field)) {
        return MarkSign::None;
    }
    const bool point = isNumberWith(field, '.', ',');
    const bool comma = isNumberWith(field, ',', '.');
    return point && comma ? MarkSign::Either
           : point        ? MarkSign::Point
           : comma        ? MarkSign::Comma
                          : MarkSign::None;
}

bool readMarkedValueWithMarks(std::string_view field, DecimalMarks marks, double& value,
                              FieldFault& fault, MarkFault& markFault) {
    markFault = MarkFault::None;
    // The common cases, a whole number or a decimal point in a file of decimal points, are the
    // field rule's alone.
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos &&
        (marks == DecimalMarks::Point || field.find('.') == std::string_view::npos)) {
        if (readFieldValue(field, value, fault)) {
            return true;
        }
        // Points that group thousands, in a file whose decimal mark is the point.
        if (fault == FieldFault::NotANumber && marks == DecimalMarks::Point &&
            isNumberWith(field, ',', '.')) {
            markFault = MarkFault::NotPointDecimal;
        }
        return false;
    }
    switch (marks) {
    case DecimalMarks::Point:
        if (readWith(field, '.', ',', value, fault)) {
            return true;
        }
        if (fault == FieldFault::NotANumber && isNumberWith(field, ',', '.')) {
            markFault = MarkFault::NotPointDecimal;
        }
        return false;
    case DecimalMarks::Comma:
        if (readWith(field, ',', '.', value, fault)) {
            return true;
        }
        if (fault == FieldFault::NotANumber && isNumberWith(field, '.', ',')) {
            markFault = MarkFault::NotCommaDecimal;
        }
        return false;
    case DecimalMarks::Unsettled:
        break;
    }
    switch (markSignOf(field)) {
    case MarkSign::Point:
        return readWith(field, '.', ',', value, fault);
    case MarkSign::Comma:
        return readWith(field, ',', '.', value, fault);
    case MarkSign::Either:
        fault = FieldFault::NotANumber;
        markFault =
            comma != std::string_view::npos ? MarkFault::CommaEitherWay : MarkFault::PointEitherWay;
        return false;
    case MarkSign::None:
        break;
    }
    fault = FieldFault::NotANumber;
    return false;
}

std::string markFaultText(std::string_view name, MarkFault fault, const std::string& excerpt) {
    const std::string value = std::string(name) + " (\"" + excerpt + "\")";
    switch (fault) {
    case MarkFault::None:
        break;
    case MarkFault::PointEitherWay:
        return value + " may be read two ways: give --decimal-comma if its point groups thousands, "
                       "--decimal-point if it is the decimal mark.";
    case MarkFault::CommaEitherWay:
        return value + " may be read two ways: give --decimal-point if its comma groups thousands, "
                       "--decimal-comma if it is the decimal mark.";
    case MarkFault::NotPointDecimal:
        return value +
               " is a number only with the comma as the decimal mark, and this file's decimal "
               "mark is the point (--decimal-comma reads the file the other way).";
    case MarkFault::NotCommaDecimal:
        return value +
               " is a number only with the point as the decimal mark, and this file's decimal "
               "mark is the comma (--decimal-point reads the file the other way).";
    }
    return value + " is not a number.";
}
