// The built program over workbooks and into files: --batch FILE.xlsx or FILE.ods, --worksheet,
// and -o FILE as CSV or as an .xlsx workbook, which is read back.

#include "field_value.h"
#include "made_workbooks.h"
#include "scratch_directory.h"
#include "shortest_number.h"
#include "workbook_reader.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// What one run left behind: its exit status and all it wrote to each stream. The status starts at
// -1, which is none of the program's own 0, 1 and 2.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The program in the working directory of the moment, a scratch directory.
Outcome run(QStringList arguments) {
    // Started without a shell, so names with spaces or an empty argument reach the program as they
    // are.
    QProcess program;
    program.start(QStringLiteral(RCBEAM_BINARY), arguments);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to give
    // an Outcome.
    EXPECT_TRUE(program.waitForStarted(30000));
    // Ends the program's standard input, so that a run that reads it meets the end and does not
    // wait.
    program.closeWriteChannel();
    // Also gathers the output while it waits, so a long result cannot fill the pipe and stall the
    // program.
    EXPECT_TRUE(program.waitForFinished(60000));
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

QString pathOf(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Sorted, since a directory is listed in no fixed order. Hidden files are listed too, so a
// leftover under such a name shows up.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const fs::path kPlain = kWorkbooks / "exports" / "plain.xlsx";

TEST(WorkbookEndToEnd, AWorkbookGivesTheResultsOfTheSameScheduleInCsv) {
    const ScratchDirectory scratch;
    for (const QString& option : {QString(), QStringLiteral("--check")}) {
        SCOPED_TRACE(option.toStdString());
        QStringList arguments;
        // An empty string in the list would be passed on as an argument of its own, so the plain
        // round adds nothing.
        if (!option.isEmpty()) {
            arguments << option;
        }
        const Outcome csv = run(
            arguments + QStringList{"--batch", pathOf(kWorkbooks / "exports" / "en-default.csv")});
        const Outcome workbook = run(arguments + QStringList{"--batch", pathOf(kPlain)});
        EXPECT_EQ(workbook.status, csv.status);
        EXPECT_EQ(workbook.out, csv.out);
        // Compared whole although the two schedules have different file names, so a message naming
        // the file would fail here.
        EXPECT_EQ(workbook.err, csv.err);
        // A note about a value, as for CSV, and a status 1.
        const Outcome ods =
            run(arguments + QStringList{"--batch", pathOf(madeWorkbooks() / "odfpy.ods")});
        EXPECT_EQ(ods.status, 1) << ods.err;
        // The leading line break ties the match to the start of a row, and the text after the last
        // comma is left open, so that one check serves both rounds.
        EXPECT_NE(ods.out.find("\r\nB1,300,50,600,500,2000,400,25,typical span,"),
                  std::string::npos)
            << ods.out;
    }
    // The workbook has no such sheet. The reader then lists those whose relationship is of the
    // worksheet type, in the workbook's order, and no row is handed on.
    const Outcome named =
        run({"--batch", pathOf(madeWorkbooks() / "excel.xlsx"), "--worksheet", "Beams"});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, "rcbeam: Cannot read " + (madeWorkbooks() / "excel.xlsx").string() +
                             ": it has no worksheet named \"Beams\"; its worksheets are "
                             "\"Lookup\", \"Schedule\", \"Numbers\".\n");
    EXPECT_EQ(named.out, "");
}

// A worksheet's row with more cells than the header gets the note its line in CSV gets: text
// past the header's columns, after empty cells too, is refused; the row is not read short.
TEST(WorkbookEndToEnd, TextBeyondTheHeaderIsNotedAsInCsv) {
    const ScratchDirectory scratch;
    const Outcome csv = run({"--batch", pathOf(madeWorkbooks() / "beyond.csv")});
    const Outcome workbook = run({"--batch", pathOf(madeWorkbooks() / "beyond.xlsx")});
    EXPECT_EQ(workbook.status, csv.status);
    EXPECT_EQ(workbook.out, csv.out);
    EXPECT_EQ(workbook.err, csv.err);
    // Equal outcomes alone would also hold if both runs failed alike, so the status and the rows
    // are pinned as well.
    EXPECT_EQ(workbook.status, 1);
    // B2 has text right after the eight columns, and B3 has its last text in the 11th cell. The
    // reader keeps empty cells before a text and drops those after the last one, which gives the
    // counts 9 and 11. The note holds commas, hence its quotes.
    for (const char* row : {"\r\nB2,300,50,600,500,2000,400,25,,,,\"The row has 9 fields, the "
                            "header 8, and text beyond the header's columns.\"\r\n",
                            "\r\nB3,300,50,600,500,2000,400,25,,,,\"The row has 11 fields, the "
                            "header 8, and text beyond the header's columns.\"\r\n"}) {
        EXPECT_NE(workbook.out.find(row), std::string::npos) << row << workbook.out;
    }
}

TEST(WorkbookEndToEnd, OutputGoesToTheFileNamedAsCsv) {
    const ScratchDirectory scratch;
    // The same run to standard output, the measure for both spellings of the option.
    const Outcome shown = run({"--check", "--batch", pathOf(kPlain)});
    for (const QString& option : {QStringLiteral("-o"), QStringLiteral("--output")}) {
        // The second round finds the first round's results.csv in place, so replacing a file is
        // covered too.
        const Outcome written = run({"--check", "--batch", pathOf(kPlain), option, "results.csv"});
        EXPECT_EQ(written.status, shown.status);
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(written.err, shown.err);
        // A file that was not made reads as "missing" and fails the comparison with a clear text.
        EXPECT_EQ(fileBytes("results.csv").value_or("missing"), shown.out);
        // The directory holds the results and nothing else, such as a temporary file.
        EXPECT_EQ(entriesOf("."), std::vector<std::string>{"results.csv"});
    }
    // Standard output, and a pipe or a device named, take the CSV as it comes.
    for (const char* name : {"-", "/dev/stdout"}) {
        const Outcome piped = run({"--batch", pathOf(kPlain), "-o", name});
        // Status 1 says that some rows need attention; a refused output would give 2.
        EXPECT_EQ(piped.status, 1);
        EXPECT_EQ(piped.out, run({"--batch", pathOf(kPlain)}).out) << name;
    }
    // Only the status can be checked here: 1 and not 2 shows that the device was accepted.
    EXPECT_EQ(run({"--batch", pathOf(kPlain), "-o", "/dev/null"}).status, 1);
}

// The workbook's cells hold the CSV's numbers to 16 significant digits, the most that
// libxlsxwriter writes, and its texts as they are.
TEST(WorkbookEndToEnd, AnXlsxOutputReadsBackAsTheResults) {
    const ScratchDirectory scratch;
    const Outcome shown = run({"--check", "--batch", pathOf(kPlain)});
    const Outcome written = run({"--check", "--batch", pathOf(kPlain), "-o", "results.xlsx"});
    EXPECT_EQ(written.status, shown.status);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, shown.err);
    ASSERT_TRUE(fs::exists("results.xlsx"));
    EXPECT_EQ(entriesOf("."), std::vector<std::string>{"results.xlsx"});

    // The CSV's records, changed to what the workbook can give back: numbers cut to 16 digits and
    // trailing empty fields dropped.
    std::vector<std::vector<std::string>> expected;
    ScheduleReader csv([&expected](const ScheduleRecord& record) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < record.keptCount(); ++i) {
            const std::string field(record.field(i));
            const auto value = fieldValue(field);
            std::string sixteen = field;
            // Takes the same way as the workbook: 16 digits, back to a double, then its shortest
            // form. For example 0.30000000000000004 prints as 0.3 and is expected as 0.3. A text
            // is left as it is.
            if (std::holds_alternative<double>(value)) {
                // The longest output, such as a negative number with a three-digit exponent, takes
                // 23 characters and the closing null.
                char digits[32];
                std::snprintf(digits, sizeof digits, "%.16g", std::get<double>(value));
                // appendNumber adds to the string, so the field's own text has to go first.
                sixteen.clear();
                appendNumber(sixteen, std::strtod(digits, nullptr));
            }
            fields.push_back(sixteen);
        }
        // The worksheet reader leaves out a row's trailing empty cells, so the CSV's have to go
        // too before the two can be equal.
        while (!fields.empty() && fields.back().empty()) {
            fields.pop_back();
        }
        expected.push_back(std::move(fields));
    });
    csv.feed(shown.out);
    csv.finish();

    std::vector<std::vector<std::string>> read;
    // One entry for each cell of the whole sheet, true where the workbook stored a number and not
    // a text that looks like one.
    std::vector<bool> numeric;
    // Asking for "Results" by name checks the sheet's name as well; any other name would give a
    // failure.
    const auto failure = readWorksheet("results.xlsx", WorkbookFormat::Xlsx, "Results",
                                       {[&](const ScheduleRecord& record) {
                                            // The fields are copied into strings because the
                                            // reader uses one record, and one row buffer, for
                                            // every row.
                                            std::vector<std::string> fields;
                                            for (std::size_t i = 0; i < record.keptCount(); ++i) {
                                                fields.emplace_back(record.field(i));
                                                numeric.push_back(record.numeric(i));
                                            }
                                            read.push_back(std::move(fields));
                                            return true;
                                        },
                                        [] { return std::size_t{4096}; }});
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(read, expected);
    // The header's cells are all texts and add nothing, so the 68 numbers come from the data rows.
    EXPECT_EQ(std::count(numeric.begin(), numeric.end(), true), 4 * 17) << "4 rows, 17 numbers";

    // How a spreadsheet shows it, as openpyxl reads it: the header bold and frozen with a
    // filter; the two rows with a caution filled; numbers with 2 decimals, phi with 4.
    const std::string script =
        "import openpyxl\n"
        "s = openpyxl.load_workbook('results.xlsx').active\n"
        "print(s.title, s.freeze_panes, s.auto_filter.ref, s['A1'].font.b)\n"
        "print([c.fill.fill_type for c in s['A']])\n"
        "print(s['L2'].number_format, s['S2'].number_format, s['C2'].number_format, "
        "s['A2'].data_type, s['C2'].data_type)\n"
        "print(s.column_dimensions['A'].width < s.column_dimensions['W'].width)\n";
    // The shell's cat takes the script from the pipe, so its quotes need no escaping. A pipe
    // opened for writing cannot be read back, hence the file for the output.
    const std::string command = "/usr/bin/python3 -c \"$(cat)\" > look.txt";
    FILE* python = ::popen(command.c_str(), "w");
    ASSERT_NE(python, nullptr);
    std::fputs(script.c_str(), python);
    // Closing the pipe ends the script for cat, and pclose then waits for Python, so look.txt is
    // complete only after this line. The status is not 0 if the script raises an error.
    ASSERT_EQ(::pclose(python), 0);
    // A2 as the frozen pane keeps row 1 in view; A1:W5 is 23 columns by the header and four rows.
    // The fills are those of column A from the header down, so the cautions are in worksheet rows
    // 4 and 5. The mark is stored as text (s) and C2 as a number (n).
    EXPECT_EQ(fileBytes("look.txt").value_or(""), "Results A2 A1:W5 True\n"
                                                  "[None, None, None, 'solid', 'solid']\n"
                                                  "0.00 0.0000 0.00 s n\n"
                                                  "True\n");
}

// Whatever stops the run, the file named keeps what it held, and nothing is left beside it.
TEST(WorkbookEndToEnd, AFailedRunLeavesTheOldFileWhole) {
    const ScratchDirectory scratch;
    fs::create_directory("out");
    ::mkfifo("out/pipe.xlsx", 0600);
    for (const char* name : {"out/results.xlsx", "out/results.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(name, "old results"));
        // readXml reports this failure only once the part's bytes have run out, so rows may
        // already have gone to the output by then. That is the case in which the old file is most
        // at risk.
        const Outcome damaged =
            run({"--batch", pathOf(madeWorkbooks() / "hostile" / "broken-xml.xlsx"), "-o", name});
        EXPECT_EQ(damaged.status, 2);
        EXPECT_NE(damaged.err.find("that ends before its XML does."), std::string::npos)
            << damaged.err;
        EXPECT_EQ(fileBytes(name).value_or("missing"), "old results");
    }
    // Sets the whole mode: the owner may read, and no other permission is left.
    fs::permissions("out/results.csv", fs::perms::owner_read);
    const Outcome readOnly = run({"--batch", pathOf(kPlain), "-o", "out/results.csv"});
    EXPECT_EQ(readOnly.status, 2);
    EXPECT_EQ(readOnly.err, "rcbeam: Cannot write out/results.csv: the file is read-only (it "
                            "has no write permission).\n");
    // Nothing reads this pipe, so a program that simply opened it for writing would hang until the
    // time limit in run.
    const Outcome pipe = run({"--batch", pathOf(kPlain), "-o", "out/pipe.xlsx"});
    EXPECT_EQ(pipe.status, 2);
    EXPECT_EQ(pipe.err, "rcbeam: Cannot write out/pipe.xlsx: an .xlsx workbook cannot go to "
                        "standard output, a pipe or a device; name a file.\n");
    // A copy, so that a failure of this check could not overwrite the schedule that other tests
    // read.
    fs::copy_file(kPlain, "out/schedule.xlsx");
    // The two names differ as text but lead to one file, so comparing the names alone would not
    // catch it.
    const Outcome itself = run({"--batch", "out/schedule.xlsx", "-o", "out/./schedule.xlsx"});
    EXPECT_EQ(itself.status, 2);
    EXPECT_EQ(itself.err,
              "rcbeam: Cannot write out/./schedule.xlsx: it is the schedule being read.\n");
    EXPECT_EQ(fileBytes("out/schedule.xlsx"), fileBytes(kPlain));
    const Outcome missing = run({"--batch", pathOf(kPlain), "-o", "none/results.xlsx"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "rcbeam: Cannot write none/results.xlsx: the directory none does not exist.\n");
    // The four files put there by the test itself: none of the failed runs added or removed one.
    EXPECT_EQ(entriesOf("out"), (std::vector<std::string>{"pipe.xlsx", "results.csv",
                                                          "results.xlsx", "schedule.xlsx"}));
}

TEST(WorkbookEndToEnd, OptionsOutOfPlaceAreUsageErrors) {
    const ScratchDirectory scratch;
    const QString csv = pathOf(kWorkbooks / "exports" / "en-default.csv");
    struct Case {
        QStringList arguments;
        std::string message;
    };
    // Neither a .csv name nor "-" has an ending that workbookFormatOf knows, so a worksheet cannot
    // be asked for. The messages name the option as 'o' where it lacks --batch, but as 'output'
    // where its value is empty.
    const Case cases[] = {
        {{"--batch", csv, "--worksheet", "Beams"},
         "Option 'worksheet' needs a workbook, a schedule file whose name ends in .xlsx or .ods."},
        {{"--batch", "-", "--worksheet", "Beams"},
         "Option 'worksheet' needs a workbook, a schedule file whose name ends in .xlsx or .ods."},
        {{"--batch", csv, "-o", ""}, "The name given to option 'output' is empty."},
        {{"-o", "results.csv"}, "Option 'o' needs option 'batch'."},
        {{"--worksheet", "Beams"}, "Option 'worksheet' needs option 'batch'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "rcbeam: " + c.message + " Try 'rcbeam --help'.\n");
        // The arguments are refused before any output is made: even the case that names
        // results.csv leaves the directory empty.
        EXPECT_TRUE(entriesOf(".").empty());
    }
}

} // namespace
