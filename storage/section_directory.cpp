/*
 * One function works out the section's directory from strings alone; the other creates a directory
 * and moves the whole process into it, so that relative file names resolve there from then on.
 */
#include "section_directory.h"

#include <filesystem>
#include <system_error>

std::string desktopSectionDirectory(std::string_view xdgDataHome, std::string_view home) {
    const std::filesystem::path base = xdgDataHome.starts_with('/')
                                           ? std::filesystem::path(xdgDataHome)
                                           : std::filesystem::path(home) / ".local/share";
    return (base / "rcbeam").lexically_normal().string();
}

std::optional<std::string> enterSectionDirectory(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Skipped after a failure, so that error still holds the first reason.
    if (!error) {
        std::filesystem::current_path(path, error);
    }
    if (error) {
        return "Cannot use " + path + " for the section: " + error.message() + ".";
    }
    return std::nullopt;
}
