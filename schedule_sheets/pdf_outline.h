#pragma once

#include "parameter_file.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// An entry of a PDF's outline, the bookmarks a reader lists beside the pages.
struct OutlineEntry {
    std::string title;  // UTF-8
    std::size_t page{}; // counted from 0
};

// Reads the PDF from the file, from its start, adds the entries as its outline, one level, the
// reader told to show it, and hands the new PDF to the sink in pieces. The PDF must have at
// least as many pages as the entries name. On failure, the reason in words.
[[nodiscard]] std::optional<std::string>
writeWithOutline(std::FILE* pdf, const std::vector<OutlineEntry>& entries, const ByteSink& sink);
