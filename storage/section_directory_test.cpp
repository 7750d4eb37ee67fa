/*
 * Checks the choice of directory as plain strings, then the move into it on a real file system.
 * The tests that change the working directory each hold a ScratchDirectory, whose path is where
 * they start.
 */
#include "section_directory.h"

#include "scratch_directory.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

TEST(DesktopSectionDirectory, FollowsXdgDataHomeOnlyWhenItIsAbsolute) {
    const struct {
        // Only a leading slash counts as absolute: the tilde is not expanded, so ~/share falls
        // back to the home directory like any relative path.
        const char* xdgDataHome;
        const char* expected;
    } cases[] = {
        {"/data/eng", "/data/eng/rcbeam"},
        {"/data/eng/", "/data/eng/rcbeam"},
        {"", "/home/eng/.local/share/rcbeam"},
        {"relative/share", "/home/eng/.local/share/rcbeam"},
        {"~/share", "/home/eng/.local/share/rcbeam"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopSectionDirectory(c.xdgDataHome, "/home/eng"), c.expected)
            << "XDG_DATA_HOME=" << c.xdgDataHome;
    }
}

TEST(EnterSectionDirectory, CreatesTheMissingParentsAndWorksThere) {
    const ScratchDirectory scratch;
    const std::string path = (scratch.path() / "share/rcbeam").string();
    EXPECT_EQ(enterSectionDirectory(path), std::nullopt);
    EXPECT_EQ(std::filesystem::current_path(), path);
    // A second start finds the directory in place.
    EXPECT_EQ(enterSectionDirectory(path), std::nullopt);
}

TEST(EnterSectionDirectory, NamesThePathWhenAFileStandsInTheWay) {
    const ScratchDirectory scratch;
    // The relative name puts a regular file at share in the scratch directory, just where a parent
    // directory is needed, so creating share/rcbeam fails.
    ASSERT_TRUE(writeBytes("share", "not a directory"));
    const std::string path = (scratch.path() / "share/rcbeam").string();
    const std::optional<std::string> error = enterSectionDirectory(path);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("Cannot use " + path + " for the section: "), std::string::npos)
        << *error;
    EXPECT_EQ(std::filesystem::current_path(), scratch.path()) << "the working directory stays";
}
