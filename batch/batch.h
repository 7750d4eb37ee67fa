#pragma once

#include "schedule_run.h"

#include <string>

// Where a batch run reads its rows from within the schedule's file, and where it writes.
struct BatchFiles {
    // For a workbook (.xlsx, .ods): the worksheet to read; empty for the first.
    std::string worksheet;
    // The file that the results replace, atomically, as CSV or, for a name ending in .xlsx, as a
    // workbook; empty, or "-", for CSV on standard output.
    std::string output;
};

// The batch mode of the program: reads the schedule from the file (standard input for "-"), a
// CSV file or, by its name's ending, an .xlsx or .ods workbook; writes the results as files
// says, and its complaints to standard error; and gives the exit status. Where the results
// cannot be written whole, the file they were to replace stays as it was, and the status is 2.
// Never touches default.txt.
[[nodiscard]] int batchMode(const std::string& file, const BatchOptions& options,
                            const BatchFiles& files = {});
