#pragma once

#include "parameter_file.h"
#include "section.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The longest text that the seven values may take. The writer needs under 200 bytes; the rest is
// room for blanks and blank lines typed by hand, and a file that needs more is refused after one
// small read instead of being loaded whole.
inline constexpr std::size_t kParameterTextLimit = 4096;

// The record that the text of a parameter file holds, or why it holds none (the error's path is
// left empty). moreFollows says that the file goes on after the text, so that a value running
// into the end of the text is incomplete and the file is too large.
//
// A value ends at a comma, a line end (CR LF, LF or CR) or the end of the text; blanks and tabs
// around it are ignored. A line with nothing but blanks is no value, so blank lines and any
// split of the values over lines are accepted; an empty value next to a comma is refused.
// A UTF-8 byte-order mark may open the text. Everything after the seventh value is ignored.
[[nodiscard]] std::variant<SectionParameters, StorageError>
parametersFromText(std::string_view text, bool moreFollows);

// The text without the blanks and tabs around it, as the reader takes a value.
[[nodiscard]] inline std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The field as it can stand inside a one-line message, as the messages quote a bad value.
[[nodiscard]] std::string excerptOf(std::string_view field);

// A decimal number that makes up the whole of the field: optional sign, digits with at most one
// point, optional exponent. A magnitude too small for a double gives the nearest value, a
// subnormal or a signed zero; one too large gives OutOfRange; anything else NotANumber.
// readFieldValue gives the value or the fault through its arguments, true with the value: a
// variant that holds a double comes back through memory, which costs more than the reading
// itself where a schedule's every value passes here.
[[nodiscard]] bool readFieldValue(std::string_view field, double& value, StorageError::Kind& fault);
[[nodiscard]] inline std::variant<double, StorageError::Kind> fieldValue(std::string_view field) {
    double value = 0;
    StorageError::Kind fault{};
    if (!readFieldValue(field, value, fault)) {
        return fault;
    }
    return value;
}

// The position (1 to 7, exchange order) of the first value that is infinite or not a number; the
// reader would refuse a file that held it.
std::optional<int> firstNonFiniteValue(const SectionParameters& record);

// The complete text of the file for a record of finite values: each value in the shortest form
// that reads back to the same double, point as decimal separator in every locale.
std::string parameterFileText(const SectionParameters& record);
