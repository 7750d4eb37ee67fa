#include "program_run.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using Finished = ProgramRun;

// The built program in the scratch directory, without a display.
Finished rcbeam(const QStringList& arguments) {
    return runProgram(arguments);
}

TEST(SheetCommand, WritesThePdfAndLeavesDefaultTxtUntouched) {
    const ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", "300.0,50,1000,450,2000\r\n400,25\r\n"));
    const Finished run = rcbeam({QStringLiteral("--sheet"), QStringLiteral("sheet.pdf")});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(fileBytes("sheet.pdf").value_or("").substr(0, 5), "%PDF-");
    EXPECT_EQ(fileBytes("default.txt"), "300.0,50,1000,450,2000\r\n400,25\r\n");
}

std::string pdfText(const char* path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                  QString::fromLatin1(path), QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return pdftotext.readAllStandardOutput().toStdString();
}

// The title block's options fill every page's; without a date the revision is of today.
TEST(SheetCommand, TheTitleBlockComesFromItsOptions) {
    const ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    const Finished run =
        rcbeam({"--sheet", "sheet.pdf", "--project", "Harbour Road", "--member", "B12", "--by",
                "AE", "--checked", "CK", "--revision", "P2", "--date", "2026-03-14"});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string text = pdfText("sheet.pdf");
    for (const char* field : {"Harbour Road", "B12", "AE", "CK", "P2", "2026-03-14"}) {
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    }
    const Finished undated = rcbeam({"--sheet", "sheet.pdf"});
    ASSERT_EQ(undated.status, 0) << undated.error;
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    EXPECT_NE(pdfText("sheet.pdf").find(today), std::string::npos);
    // Only a sheet has a title block.
    const Finished alone = rcbeam({"--project", "Harbour Road"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.error.find("Option 'project' needs option 'sheet'"), std::string::npos)
        << alone.error;
}

TEST(SheetCommand, ExitStatusTellsWhatBecameOfTheSheet) {
    const struct {
        std::optional<std::string> file;
        const char* pdf;
        int status;
        std::string message; // start of the line on standard error
        bool written;
    } cases[] = {
        {"0,50,1000,450,2000\r\n400,25\r\n", "sheet.pdf", 1, "rcbeam: the section gives no result",
         true},
        {std::nullopt, "sheet.pdf", 2, "rcbeam: Cannot read ", false},
        {"300,50\r\n", "sheet.pdf", 2, "rcbeam: Cannot read ", false},
        {kExampleFile, "no/such/directory/sheet.pdf", 2, "rcbeam: Cannot write ", false},
        {kExampleFile, "default.txt", 2, "rcbeam: Cannot write ", false},
    };
    for (const auto& c : cases) {
        const ScratchDirectory directory;
        if (c.file) {
            ASSERT_TRUE(writeBytes("default.txt", *c.file));
        }
        const Finished run = rcbeam({QStringLiteral("--sheet"), QString::fromLatin1(c.pdf)});
        EXPECT_EQ(run.status, c.status) << c.pdf << ": " << run.error;
        // Qt may add lines of its own (a missing XDG_RUNTIME_DIR); the program's is one line.
        EXPECT_NE(("\n" + run.error).find("\n" + c.message), std::string::npos) << run.error;
        EXPECT_EQ(std::filesystem::exists("sheet.pdf"), c.written);
        EXPECT_EQ(fileBytes("default.txt"), c.file);
    }
}

// A sheet killed while its PDF was written leaves the temporary file beside it; the next sheet
// into that folder clears it away once its writer is gone, and leaves any other file.
TEST(SheetCommand, ClearsAwayTheTemporaryFileOfAKilledSheet) {
    const ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    std::filesystem::create_directory("reports");
    // No process has this id: it is beyond the largest that Linux gives (2^22).
    const std::string leftover = "reports/.beam.pdf.rcbeam-99999999-8123456789abcdef";
    ASSERT_TRUE(writeBytes(leftover, "%PDF-1.4 cut short"));
    ASSERT_TRUE(writeBytes("reports/.notes.rcbeam-draft", "kept"));
    const Finished run = rcbeam({QStringLiteral("--sheet"), QStringLiteral("reports/beam.pdf")});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists("reports/.notes.rcbeam-draft"));
    EXPECT_TRUE(std::filesystem::exists("reports/beam.pdf"));
}

TEST(SheetCommand, HelpNamesTheOptionAndAMissingFileNameIsAUsageError) {
    const ScratchDirectory directory;
    const Finished help = rcbeam({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--sheet <FILE.pdf>"), std::string::npos) << help.output;
    EXPECT_EQ(rcbeam({QStringLiteral("--sheet")}).status, 2);
}

} // namespace
