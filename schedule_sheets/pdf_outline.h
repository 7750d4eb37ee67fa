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

// Hands the PDF in the file to the sink in pieces, the entries added as its outline, one level,
// the reader told to show it. The PDF must have at least as many pages as the entries name.
// Memory does not grow with the PDF's pages. On failure, the reason in words.
[[nodiscard]] std::optional<std::string>
writeWithOutline(std::FILE* pdf, const std::vector<OutlineEntry>& entries, const ByteSink& sink);
