#pragma once

#include <string>
#include <utility>
#include <vector>

// What a reader of the PDF finds of its outline, for the package's tests: each top entry with
// the page it leads to, counted from 1, and the page count. The file's cross-reference sections
// must be exactly right: qpdf is not let mend them.
struct Bookmarks {
    std::vector<std::pair<std::string, int>> entries;
    int pages = 0;
};

[[nodiscard]] Bookmarks bookmarksOf(const char* path);
