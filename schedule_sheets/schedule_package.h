#pragma once

#include "output_columns.h"
#include "sheet_content.h"

#include <QString>

#include <string>

// How the command line asks for the schedule to be read, as the batch mode reads it.
struct ScheduleReading {
    BatchOptions options;  // its delimiter and decimal marks; the rest shape only the CSV
    std::string worksheet; // of a workbook; empty for the first
};

// The calculation package of a schedule: one PDF that opens with a summary, a line a row, and
// then holds the sheet of every row, its member (from the column mark, member or beam) in the
// title block and as a bookmark. Every page carries the title block, the member's blank where
// the schedule names none, and its "page N of M" in the whole package. A row without a result
// gets a sheet that says why.
//
// The schedule is read as the batch mode reads it (ScheduleRows, readScheduleInto): a CSV file
// in any of its dialects and encodings, or an .xlsx or .ods workbook, its title rows, units row
// and an earlier run's results left out, with what the reading did told on standard error.
//
// The schedule, a file and never standard input, is read twice: once to count the pages, once
// to paint them; between the two only a short record of each row is kept, so that memory grows
// by that much a row and not by a sheet. The PDF is put in place atomically once whole; on any
// failure no file is left and an earlier one stays as it was.
//
// Returns the batch mode's exit status (kEveryRowHasAResult, kSomeRowsNeedAttention,
// kNothingProcessed) with any message on standard error. Needs a QGuiApplication for its fonts.
[[nodiscard]] int writeSchedulePackage(const std::string& schedule, const ScheduleReading& reading,
                                       const QString& pdf, const TitleBlock& title);
