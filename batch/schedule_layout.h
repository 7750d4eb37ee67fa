#pragma once

#include "decimal_marks.h"
#include "schedule_reader.h"
#include "section.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The widest header that a schedule may have; it bounds what one row can hold.
inline constexpr std::size_t kHeaderColumnLimit = 4096;

// How many rows at the top of a schedule may stand above its header (titles, project lines).
inline constexpr std::size_t kHeaderSearchRows = 20;

// How a schedule's text is written: its delimiter and its decimal marks. The output speaks the
// same: the delimiter, and the comma as its decimal mark where the schedule's is the comma.
struct ScheduleDialect {
    char delimiter = ',';
    DecimalMarks marks = DecimalMarks::Unsettled;
};

// Where each of the seven values stands in the rows of a schedule, in the exchange order.
struct ScheduleLayout {
    std::size_t columnCount = 0;
    std::array<std::size_t, kExchangeOrder.size()> valueColumn{};
    // The factored moment Mu, kN-m, where the schedule has a column "Mu" or "Mu (kN-m)".
    std::optional<std::size_t> demandColumn;
    // The schedule's own columns that the output leaves out (where it is an earlier run's
    // output, its results), one flag a column; empty when every column passes through.
    std::vector<bool> dropped;
    // Settled before the first row is made, and the same for every row after.
    ScheduleDialect dialect;
    // The results are written as plain CSV (comma and point) whatever the dialect read, for a
    // workbook in or out, whose numbers have no regional form.
    bool plainOutput = false;
};

// The names of the demand's column.
inline constexpr std::string_view kDemandSymbol = "Mu";
inline constexpr std::string_view kDemandLabel = "Mu (kN-m)";

// What a row read as a header comes to: how many of the seven values it names, and the layout,
// or why it gives none: a value with no column, or with two. A column is a value's when its
// name, blanks around it aside, is the value's symbol or its window label, letter case as it
// stands; "mm²" is "mm2". A header that names none of them is told as it was split at
// `delimiter`.
struct HeaderReading {
    std::size_t valuesNamed = 0;
    std::variant<ScheduleLayout, std::string> layout;
};
[[nodiscard]] HeaderReading readHeader(const ScheduleRecord& header, char delimiter = ',');

// Whether every field of the row is empty or blank: a spreadsheet writes such rows where
// formulas give empty text, and they count as blank lines.
[[nodiscard]] bool holdsOnlyBlanks(const ScheduleRecord& row);
[[nodiscard]] inline bool isEmptyRow(const ScheduleRecord& row) {
    // Most rows begin with text: known at a glance.
    if (row.keptCount() > 0 && !row.field(0).empty() && row.field(0).front() != ' ' &&
        row.field(0).front() != '\t') {
        return false;
    }
    return holdsOnlyBlanks(row);
}

// Whether the row's value cells are all units (mm, mm2, mm², MPa, kN-m, in parentheses or not),
// as a units row under a header has them.
[[nodiscard]] bool isUnitsRow(const ScheduleRecord& row, const ScheduleLayout& layout);

// The columns of a row whose text may tell the file's decimal mark: the seven values' and the
// demand's.
template <class Visit>
void forEachNumberColumn(const ScheduleLayout& layout, Visit&& visit) {
    for (const std::size_t column : layout.valueColumn) {
        visit(column);
    }
    if (layout.demandColumn) {
        visit(*layout.demandColumn);
    }
}
