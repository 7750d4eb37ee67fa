#pragma once

#include "field_value.h"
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

// The position (1 to 7, exchange order) of the first value that is infinite or not a number; the
// reader would refuse a file that held it.
std::optional<int> firstNonFiniteValue(const SectionParameters& record);

// The complete text of the file for a record of finite values: each value in the shortest form
// that reads back to the same double, point as decimal separator in every locale.
std::string parameterFileText(const SectionParameters& record);
