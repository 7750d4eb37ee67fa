#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where a launch from the desktop's menu keeps default.txt: rcbeam/ in $XDG_DATA_HOME, or in
// home/.local/share when that is unset, empty or relative, as the XDG base directory rules say.
[[nodiscard]] std::string desktopSectionDirectory(std::string_view xdgDataHome,
                                                  std::string_view home);

// Creates the directory and its parents where they are missing and makes it the working
// directory, where default.txt is read and saved. On failure, the reason in one sentence.
[[nodiscard]] std::optional<std::string> enterSectionDirectory(const std::string& path);
