#pragma once

// For the workbook tests only: the files that make_workbooks.py writes beside this header.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// The folder of this header, with the real exports in exports/.
inline const std::filesystem::path kWorkbooks = RCBEAM_WORKBOOKS;

// The files that make_workbooks.py writes, made once for all the tests of the process and
// removed at its end.
inline const std::filesystem::path& madeWorkbooks() {
    struct Made {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("rcbeam-workbooks-" + std::to_string(::getpid()));
        Made() {
            const std::string command = "/usr/bin/python3 '" +
                                        (kWorkbooks / "make_workbooks.py").string() + "' '" +
                                        folder.string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << "python3-openpyxl and python3-odf";
        }
        ~Made() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static const Made made;
    return made.folder;
}
