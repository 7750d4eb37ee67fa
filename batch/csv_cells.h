#pragma once

// The output's cells as RFC 4180 writes them.

#include "schedule_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The field as RFC 4180 writes it: quoted when it holds the delimiter, a quote or a line break
// (or blanks at an end, which many readers would drop), quotes doubled.
void appendCsvField(std::string& out, std::string_view text, char delimiter = ',');

// Whether the row's own fields can be written as the text they were read from: a plain line
// holds no delimiter, quote or line end inside a field, so only blanks at a field's end would
// need quotes. The text, line end aside, when they can.
[[nodiscard]] std::optional<std::string_view> textWrittenAsItStood(const ScheduleRecord& row,
                                                                   std::size_t columnCount);
