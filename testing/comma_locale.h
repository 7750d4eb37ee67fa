#pragma once

// For tests only: a C locale whose decimal separator is a comma, to show that what the program
// writes and reads does not follow the process's LC_NUMERIC.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <stdlib.h>

// An installed locale with a decimal comma, or else one compiled from the system's locale
// sources into the scratch directory, as a bare machine has only C and POSIX. It is set for
// LC_ALL when found; nothing where there is none to be had.
inline std::optional<std::string> commaCLocale(const std::filesystem::path& scratch) {
    const auto isComma = [](const char* name) {
        return std::setlocale(LC_ALL, name) != nullptr &&
               std::string(std::localeconv()->decimal_point) == ",";
    };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                             "nl_NL.UTF-8", "es_ES.UTF-8", "de_DE", "fr_FR"}) {
        if (isComma(name)) {
            return name;
        }
    }
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
        return std::nullopt;
    }
    const auto directory = scratch / "locales";
    std::filesystem::create_directory(directory);
    const std::string command = "localedef -c -i de_DE -f ISO-8859-1 '" +
                                (directory / "de_DE.ISO-8859-1").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    ::setenv("LOCPATH", directory.c_str(), 1);
    if (isComma("de_DE.ISO-8859-1")) {
        return "de_DE.ISO-8859-1";
    }
    return std::nullopt;
}
