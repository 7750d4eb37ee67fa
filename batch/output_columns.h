#pragma once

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
};

// One column that the run adds after the schedule's own: its header and how its field is made.
struct OutputColumn {
    std::string_view header;
    void (*appendCell)(const RowOutcome& row, std::string& out);
};

// The columns added after the schedule's own, for the options given, "note" last.
[[nodiscard]] std::vector<OutputColumn> outputColumns(const BatchOptions& options);

// Appends a data row of the schedule to the output, its own fields and the added columns, and
// gives whether it has a result.
bool appendRow(const ScheduleRecord& row, const ScheduleLayout& layout,
               std::span<const OutputColumn> columns, RowOutcome& outcome, std::string& out);
