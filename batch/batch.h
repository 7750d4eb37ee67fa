#pragma once

#include "schedule_run.h"

#include <string>

// The batch mode of the program: reads the schedule from the file (standard input for "-"),
// writes the result CSV to standard output and its complaints to standard error, and gives the
// exit status. Never touches default.txt.
[[nodiscard]] int batchMode(const std::string& file, const BatchOptions& options);
