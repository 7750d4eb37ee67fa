#pragma once

#include "decimal_marks.h"
#include "row_batches.h"
#include "row_outcome.h"
#include "schedule_layout.h"
#include "schedule_reader.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the command line asks of a batch run beyond the schedule itself.
struct BatchOptions {
    bool working = false; // add the working columns of the analysis
    bool check = false;   // add the check by strain compatibility
    // The schedule's delimiter, where the command line gives it; 0 to find it from the header.
    char delimiter = 0;
    // The decimal mark the command line gives; Unsettled to let the schedule settle it.
    DecimalMarks marks = DecimalMarks::Unsettled;
    // Write plain CSV, a comma between fields and a point in numbers, whatever the schedule's
    // dialect: the results of a workbook, or those an .xlsx takes.
    bool plainOutput = false;
};

// One column that the run adds after the schedule's own: its header and how its field is made,
// as RFC 4180 writes it with a comma for delimiter and a point for decimal mark. A column of
// words is `text`; the others hold a number or nothing.
struct OutputColumn {
    std::string_view header;
    void (*appendCell)(const RowOutcome& row, std::string& out);
    bool text = false;
};

// Whether a schedule's column of that name is one the run writes: a schedule that has both
// "Mn (kN-m)" and "condition" is an earlier run's output, whose results are made afresh.
[[nodiscard]] bool isOutputColumn(std::string_view header);
// The headers of the added columns that tell whether a row needs the engineer's attention.
inline constexpr std::string_view kMomentHeader = "Mn (kN-m)";
inline constexpr std::string_view kVerdictHeader = "verdict";
inline constexpr std::string_view kNoteHeader = "note";

// How many decimals a spreadsheet shows of the numbers under the header: 4 for the factors,
// ratios and strains (beta1, phi, the check's ratio, Mu / phi Mn, eps t), which lie near 1 or
// below it; 2 for every other column, the schedule's own included.
[[nodiscard]] int shownDecimals(std::string_view header);

// The columns added after the schedule's own, for the options given and the schedule's layout
// (a demand column adds the verdict's), "note" last.
[[nodiscard]] std::vector<OutputColumn> outputColumns(const BatchOptions& options,
                                                      const ScheduleLayout& layout);

// The dialect the output is written in: plain CSV where the layout asks for it, else the
// schedule's own.
[[nodiscard]] ScheduleDialect writtenDialect(const ScheduleLayout& layout);

// Appends the schedule's own fields of a record, the header or a data row, those of dropped
// columns left out, in the dialect written; a row shorter than the header gets empty fields.
void appendOwnFields(const ScheduleRecord& record, const ScheduleLayout& layout, std::string& out);

// What a row's outcome counts for in the run's tally: the row, and whether it has no result, a
// caution (or a demand that cannot be read) or a verdict of NOT OK.
[[nodiscard]] RowTally tallyOf(const RowOutcome& outcome);

// Appends a data row of the schedule to the output, its own fields and the added columns, in
// the schedule's dialect, and gives what the row comes to. A row of empty cells is skipped: it
// adds nothing and counts for nothing.
RowTally appendRow(const ScheduleRecord& row, const ScheduleLayout& layout,
                   std::span<const OutputColumn> columns, RowOutcome& outcome, std::string& out);
