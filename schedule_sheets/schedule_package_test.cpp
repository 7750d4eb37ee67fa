#include "pdf_bookmarks.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Finished = ProgramRun;

// The built program in the scratch directory, without a display.
Finished rcbeam(const QStringList& arguments) {
    return runProgram(arguments);
}

std::string pageText(const char* path, int page) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), QString::fromLatin1(path), QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return pdftotext.readAllStandardOutput().toStdString();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string kExamples = RCBEAM_EXAMPLES;
const std::string kExports = RCBEAM_EXPORTS;
const std::string kWorkbookExports = RCBEAM_WORKBOOK_EXPORTS;

// The fields of a line of the batch mode's CSV, split at the delimiter, quotes undone.
std::vector<std::string> csvFields(const std::string& line, char delimiter) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == delimiter && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

// Each member's Mn as the batch mode's CSV gives it, with two decimals and the point, as the
// summary shows it under LC_ALL=C; "--.--" for a row without one.
std::vector<std::pair<std::string, std::string>> momentsOf(const std::string& csv) {
    std::istringstream lines(csv);
    std::string header;
    std::getline(lines, header);
    const char delimiter = header.find(';') != std::string::npos    ? ';'
                           : header.find('\t') != std::string::npos ? '\t'
                                                                    : ',';
    const std::vector<std::string> names = csvFields(header, delimiter);
    const auto moment = std::find(names.begin(), names.end(), "Mn (kN-m)") - names.begin();
    std::vector<std::pair<std::string, std::string>> moments;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = csvFields(line, delimiter);
        std::string& mn = fields.at(static_cast<std::size_t>(moment));
        std::replace(mn.begin(), mn.end(), ',', '.');
        char shown[32] = "--.--";
        if (!mn.empty()) {
            std::snprintf(shown, sizeof shown, "%.2f", std::stod(mn));
        }
        moments.emplace_back(fields[0], shown);
    }
    return moments;
}

// The lines of standard error that tell what the reading did, or why it failed: all but the
// count of the rows that need attention, which each mode words for its own output.
std::vector<std::string> readingLines(const std::string& error) {
    std::istringstream lines(error);
    std::vector<std::string> told;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("rcbeam: ") && !line.ends_with("says why.") &&
            !line.ends_with("says which.")) {
            told.push_back(line);
        }
    }
    return told;
}

// The example schedule's package: its summary first, a line a row, then each member's sheet,
// a bookmark leading to its first page, and every page numbered in the whole package.
TEST(SchedulePackage, TheExampleSchedulesPackage) {
    const ScratchDirectory directory;
    const Finished run =
        rcbeam({"--batch", QString::fromStdString(kExamples + "/schedule.csv"), "--sheet",
                "package.pdf", "--project", "Harbour Road", "--by", "AE", "--revision", "P1"});
    // Rows B7 and B8 have no result, others cautions or NOT OK: as the batch mode says.
    EXPECT_EQ(run.status, 1) << run.error;
    EXPECT_TRUE(contains(run.error, "of 8 rows")) << run.error;
    const Bookmarks bookmarks = bookmarksOf("package.pdf");
    ASSERT_EQ(bookmarks.entries.size(), 9U);
    EXPECT_EQ(bookmarks.entries[0], std::make_pair(std::string("Summary"), 1));
    int previous = 1;
    for (int member = 1; member <= 8; ++member) {
        const auto& [title, page] = bookmarks.entries[static_cast<std::size_t>(member)];
        EXPECT_EQ(title, (std::ostringstream() << "B" << member).str());
        EXPECT_GT(page, previous) << title;
        // The member's sheet opens on the page the summary gives, its mark in the title block.
        const std::string text = pageText("package.pdf", page);
        EXPECT_TRUE(contains(text, title)) << text;
        EXPECT_TRUE(contains(text, "Nominal moment of a doubly reinforced")) << text;
        previous = page;
    }
    const int total = bookmarks.pages;
    EXPECT_GE(total, previous);
    EXPECT_EQ(bookmarks.entries[1].second, 2); // the summary takes one page
    for (int page = 1; page <= total; ++page) {
        const std::string text = pageText("package.pdf", page);
        const std::string number =
            (std::ostringstream() << "page " << page << " of " << total).str();
        EXPECT_TRUE(contains(text, number)) << number;
        EXPECT_TRUE(contains(text, "Harbour Road")) << "page " << page;
        EXPECT_TRUE(contains(text, "rcbeam ")) << "page " << page;
    }

    // A line a row: the mark, the columns passed on, the results and where the sheet begins.
    std::istringstream summary(pageText("package.pdf", 1));
    std::vector<std::string> rows;
    for (std::string line; std::getline(summary, line);) {
        const std::size_t mark = line.find_first_not_of(' ');
        if (mark != std::string::npos && line.compare(mark, 1, "B") == 0 &&
            line.size() > mark + 1 && std::isdigit(static_cast<unsigned char>(line[mark + 1]))) {
            rows.push_back(line);
        }
    }
    ASSERT_EQ(rows.size(), 8U) << pageText("package.pdf", 1);
    EXPECT_TRUE(contains(rows[0], "L2")) << rows[0];
    EXPECT_TRUE(contains(rows[0], "typical")) << rows[0];
    EXPECT_TRUE(contains(rows[0], "Under-Reinforced Section")) << rows[0];
    EXPECT_TRUE(contains(rows[0], " OK")) << rows[0];
    EXPECT_TRUE(contains(rows[0], std::to_string(bookmarks.entries[1].second))) << rows[0];
    EXPECT_TRUE(contains(rows[6], "no result")) << rows[6];
    EXPECT_TRUE(contains(rows[7], "no result")) << rows[7];
    // A row without a result has a sheet that says why.
    const std::string b8 = pageText("package.pdf", bookmarks.entries[8].second);
    EXPECT_TRUE(contains(b8, "27.5x")) << b8;
    EXPECT_TRUE(contains(b8, "No result")) << b8;
}

// A package reads its schedule as the batch mode does, by the same options: an export in any
// setting, encoding or dialect, or a workbook, gives in the summary the moments that the batch
// mode writes, a value that reads two ways gives no result in both, and what the reading did
// (or why it failed) is told on standard error in the same words.
TEST(SchedulePackage, ReadsTheScheduleAsTheBatchModeDoes) {
    const ScratchDirectory directory;
    // "2.000" alone leaves the decimal mark open.
    ASSERT_TRUE(writeBytes("open-mark.csv", "mark;b;d';A's;d;As;fy;fc\r\n"
                                            "B1;300;50;600;500;2.000;400;25\r\n"));
    const struct {
        std::string schedule;
        QStringList options;
        int status;
    } cases[] = {
        {kExports + "/de-semicolon.csv", {}, 1},
        {kExports + "/de-comma-as-shown.csv", {}, 1},
        {kExports + "/id-semicolon-as-shown.csv", {}, 1},
        {kExports + "/utf16-tab.csv", {}, 1},
        {kExports + "/cp1252.csv", {}, 1},
        {kExports + "/title-rows.csv", {}, 1},
        {kExports + "/formulas.csv", {}, 0},
        {kExamples + "/schedule-results.csv", {}, 1}, // an earlier run's results fed back
        {kWorkbookExports + "/plain.xlsx", {}, 1},
        {kWorkbookExports + "/thou.xlsx", {"--worksheet", "Schedule"}, 1},
        {kWorkbookExports + "/title.ods", {}, 1},
        {kWorkbookExports + "/plain.xlsx", {"--worksheet", "Beams"}, 2},
        {kExports + "/de-semicolon.csv", {"--delimiter", ","}, 2},
        {"open-mark.csv", {}, 1},
        {"open-mark.csv", {"--decimal-comma"}, 0},
        {"open-mark.csv", {"--decimal-point", "--delimiter", ";"}, 1},
    };
    for (const auto& c : cases) {
        const QString schedule = QString::fromStdString(c.schedule);
        SCOPED_TRACE(c.schedule + " " + c.options.join(' ').toStdString());
        const Finished batch = rcbeam(QStringList{"--batch", schedule} + c.options);
        const Finished package =
            rcbeam(QStringList{"--batch", schedule, "--sheet", "package.pdf"} + c.options);
        EXPECT_EQ(batch.status, c.status) << batch.error;
        EXPECT_EQ(package.status, c.status) << package.error;
        EXPECT_EQ(readingLines(package.error), readingLines(batch.error)) << package.error;
        if (c.status == 2) {
            EXPECT_FALSE(std::filesystem::exists("package.pdf"));
            continue;
        }
        const std::vector<std::pair<std::string, std::string>> moments = momentsOf(batch.output);
        ASSERT_FALSE(moments.empty()) << batch.output;
        std::istringstream summary(pageText("package.pdf", 1));
        std::vector<std::string> lines;
        for (std::string line; std::getline(summary, line);) {
            line.erase(0, line.find_first_not_of(' '));
            if (line.starts_with("B") && line.size() > 1 &&
                std::isdigit(static_cast<unsigned char>(line[1]))) {
                lines.push_back(line);
            }
        }
        ASSERT_EQ(lines.size(), moments.size()) << pageText("package.pdf", 1);
        for (std::size_t row = 0; row < moments.size(); ++row) {
            const auto& [mark, mn] = moments[row];
            EXPECT_TRUE(lines[row].starts_with(mark + " ")) << lines[row];
            EXPECT_TRUE(contains(lines[row], " " + mn + " ")) << mn << " in " << lines[row];
        }
        std::filesystem::remove("package.pdf");
    }
}

// Nothing is left where the package cannot be made, and an earlier file stays as it was.
TEST(SchedulePackage, FailuresLeaveNoPackage) {
    const ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("bad.csv", "mark,b,d'\nB1,300,50\n"));
    ASSERT_TRUE(
        writeBytes("good.csv", "mark,b,d',A's,d,As,fy,fc\nB1,300,50,600,500,2000,400,25\n"));
    ASSERT_TRUE(writeBytes("package.pdf", "earlier"));
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--batch", "-", "--sheet", "package.pdf"}, "standard input"},
        {{"--batch", "missing.csv", "--sheet", "package.pdf"}, "Cannot read missing.csv"},
        {{"--batch", "bad.csv", "--sheet", "package.pdf"}, "Cannot read bad.csv"},
        {{"--batch", "good.csv", "--sheet", "no/such/package.pdf"}, "Cannot write "},
        {{"--batch", "good.csv", "--sheet", "package.pdf", "--member", "B1"}, "'member'"},
        {{"--batch", "good.csv", "--sheet", "package.pdf", "--check"}, "'check'"},
        {{"--batch", "good.csv", "--sheet", "package.pdf", "-o", "results.csv"}, "'o'"},
        {{"--batch", "good.csv", "--sheet", "package.pdf", "--worksheet", "Beams"},
         "'worksheet' needs a workbook"},
        {{"--batch", "good.csv", "--sheet", "package.pdf", "--decimal-comma", "--decimal-point"},
         "exclude each other"},
    };
    for (const auto& c : cases) {
        const Finished run = rcbeam(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(contains(run.error, c.message)) << run.error;
        EXPECT_EQ(fileBytes("package.pdf"), "earlier");
        EXPECT_FALSE(std::filesystem::exists("no"));
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
        ++entries;
    }
    EXPECT_EQ(entries, 3U); // the schedules and the earlier file, no temporary one

    // A schedule whose every row is sound: status 0, and the file replaced.
    const Finished run = rcbeam({"--batch", "good.csv", "--sheet", "package.pdf"});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(fileBytes("package.pdf").value_or("").substr(0, 5), "%PDF-");
}

} // namespace
