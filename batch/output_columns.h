#pragma once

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
};

// One column that the run adds after the schedule's own: its header and how its field is made.
struct OutputColumn {
    std::string_view header;
    void (*appendCell)(const RowOutcome& row, std::string& out);
};

// The columns added after the schedule's own, for the options given and the schedule's layout
// (a demand column adds the verdict's), "note" last.
[[nodiscard]] std::vector<OutputColumn> outputColumns(const BatchOptions& options,
                                                      const ScheduleLayout& layout);

// Appends a data row of the schedule to the output, its own fields and the added columns, and
// gives what the row comes to.
RowTally appendRow(const ScheduleRecord& row, const ScheduleLayout& layout,
                   std::span<const OutputColumn> columns, RowOutcome& outcome, std::string& out);
