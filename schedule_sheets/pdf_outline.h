#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An entry of a PDF's outline, the bookmarks a reader lists beside the pages.
struct OutlineEntry {
    std::string title;  // UTF-8
    std::size_t page{}; // counted from 0
};

// Takes the bytes of the PDF, as storage's ByteSink does; the system's reason where they could
// not be written. (This file is C++17 for qpdf's sake and so cannot include storage's header.)
using PdfSink = std::function<std::optional<std::string>(std::string_view bytes)>;

// Hands the PDF in the file to the sink in pieces, the entries added as its outline, one level,
// the reader told to show it. The PDF must have at least as many pages as the entries name.
// Memory does not grow with the PDF's pages. On failure, the reason in words.
[[nodiscard]] std::optional<std::string>
writeWithOutline(std::FILE* pdf, const std::vector<OutlineEntry>& entries, const PdfSink& sink);
