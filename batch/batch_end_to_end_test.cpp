// The built program in batch mode, run as over ssh or in CI: no display, no platform plugin
// chosen, in a directory of its own where it must leave no default.txt behind.

#include "scratch_directory.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Starts the built program as a child process and holds its exit status, standard output and
// standard error against expected text. Three statuses recur: 0 where the rows have results and no
// caution, 1 where rows need attention, 2 where nothing could be processed. The tests go through
// runProgram, which feeds the whole input and collects an Outcome, except for two that drive a
// QProcess themselves: one has to keep the input open, the other needs a shell. They share only
// constant paths, so they do not depend on running in a given order.
const std::string kExamples = RCBEAM_EXAMPLES;
const std::string kExports = RCBEAM_EXPORTS;

struct Outcome {
    // Starts at -1, which is none of the statuses 0, 1 and 2 that the tests expect.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program once, from start to exit, with the input on its standard input. The checks are
// EXPECT and not ASSERT because a fatal assertion can only return from a void function; after a
// failed start the function therefore goes on and still returns an Outcome. The directory is
// declared before the process and so outlives it.
Outcome runProgram(const QStringList& arguments, const std::string& input = {}) {
    const ScratchDirectory directory;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited. On a desktop these three would be set or could be,
    // and a batch run that needs a display would then pass unnoticed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(directory.path().string()));
    program.start(QStringLiteral(RCBEAM_BINARY), arguments);
    EXPECT_TRUE(program.waitForStarted(30000));
    // The length is given explicitly, so a zero byte in the input would not end it early. QProcess
    // buffers the bytes and passes them on during the waits.
    program.write(input.data(), static_cast<qint64>(input.size()));
    // Takes effect once the buffered bytes are written. Without it a program reading "-" would
    // never see the end of its input, and the wait below would run into its limit.
    program.closeWriteChannel();
    // While waiting, QProcess also takes in both output streams, so a long result does not block
    // the child on a full pipe.
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "default.txt"))
        << "batch mode and the command line leave default.txt alone";
    // The exit code means something only after a normal exit, which is checked above. The bytes
    // are taken over unchanged, so the tests can compare line ends too.
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

// The child runs in a scratch directory while the test reads the same files from its own, so the
// folder has to be an absolute path to mean the same to both.
QString example(const char* name) {
    return QString::fromStdString(kExamples + "/" + name);
}

// Five runs share three expected files: the workbook must give the same bytes as the CSV file, and
// the options must work before and after --batch.
TEST(BatchEndToEnd, TheExampleScheduleGivesTheCheckedInResults) {
    struct Case {
        const char* name;
        QStringList arguments;
        // A file name under kExamples, not the expected text itself.
        const char* expected;
    };
    const Case cases[] = {
        {"file", {QStringLiteral("--batch"), example("schedule.csv")}, "schedule-results.csv"},
        {"file with working",
         {QStringLiteral("--working"), QStringLiteral("--batch"), example("schedule.csv")},
         "schedule-working.csv"},
        {"file with the check",
         {QStringLiteral("--batch"), example("schedule.csv"), QStringLiteral("--check")},
         "schedule-check.csv"},
        {"workbook", {QStringLiteral("--batch"), example("schedule.xlsx")}, "schedule-results.csv"},
        {"workbook with the check",
         {QStringLiteral("--batch"), example("schedule.xlsx"), QStringLiteral("--check")},
         "schedule-check.csv"},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, as the loop goes on after a failed EXPECT.
        SCOPED_TRACE(c.name);
        const Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, 1) << "rows without a result, with a caution, NOT OK";
        EXPECT_EQ(outcome.out, fileBytes(kExamples + "/" + c.expected));
        EXPECT_EQ(outcome.err, "rcbeam: 2 of 8 rows have no result, 3 have a caution and 1 is NOT "
                               "OK; the note column says why.\n");
    }
}

// The same bytes through a pipe must give the same results as the file named on the command line.
TEST(BatchEndToEnd, ReadsTheScheduleFromStandardInput) {
    const Outcome outcome = runProgram({QStringLiteral("--batch"), QStringLiteral("-")},
                                       *fileBytes(kExamples + "/schedule.csv"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, fileBytes(kExamples + "/schedule-results.csv"));
}

TEST(BatchEndToEnd, EveryRowWithAResultExitsZero) {
    const Outcome outcome = runProgram({QStringLiteral("--batch"), QStringLiteral("-")},
                                       "b,d',A's,d,As,fy,fc\n300,50,600,500,2000,400,25\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // The figures can be followed by hand: (2000 - 600) * 400 = 560000 N, divided by 0.85 * 25 *
    // 300 = 6375, gives a = 87.843 mm. Then 560000 * (500 - 43.92) + 600 * 400 * (500 - 50) gives
    // 363.40 kN-m. The input ends its lines with a bare line feed, the output with CR LF, and the
    // comma at the end of the row stands before an empty note.
    EXPECT_EQ(outcome.out, "b,d',A's,d,As,fy,fc,a (mm),Mn (kN-m),condition,note\r\n"
                           "300,50,600,500,2000,400,25,87.84313725490196,363.4039215686275,"
                           "Under-Reinforced Section,\r\n");
}

// Each gives one line on standard error, nothing on standard output, and status 2.
TEST(BatchEndToEnd, WhatCannotBeProcessedExitsTwoWithOneLine) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::string input;
        std::string message;
    };
    // Messages that begin with "Cannot read" concern the schedule; those that end by pointing to
    // --help concern the command line. Relative names resolve in the scratch directory, so "." is
    // that directory. The empty QString is still passed as an argument, which makes an empty name
    // a different case from a missing one. In the case of the wrong delimiter the header holds no
    // comma, so it stays one column.
    const Case cases[] = {
        {"no such file",
         {QStringLiteral("--batch"), QStringLiteral("no-such.csv")},
         "",
         "rcbeam: Cannot read no-such.csv: No such file or directory.\n"},
        {"a directory",
         {QStringLiteral("--batch"), QStringLiteral(".")},
         "",
         "rcbeam: Cannot read .: Is a directory.\n"},
        {"column missing",
         {QStringLiteral("--batch"), QStringLiteral("-")},
         "b,d',A's,d,As,fy\n",
         "rcbeam: Cannot read standard input: the header has no column for fc (\"fc\" or \"fc "
         "(MPa)\").\n"},
        {"empty input",
         {QStringLiteral("--batch"), QStringLiteral("-")},
         "",
         "rcbeam: Cannot read standard input: it holds no header row.\n"},
        {"missing file name",
         {QStringLiteral("--batch")},
         "",
         "rcbeam: Missing value after '--batch'. Try 'rcbeam --help'.\n"},
        {"working alone",
         {QStringLiteral("--working")},
         "",
         "rcbeam: Option 'working' needs option 'batch'. Try 'rcbeam --help'.\n"},
        {"check alone",
         {QStringLiteral("--check")},
         "",
         "rcbeam: Option 'check' needs option 'batch'. Try 'rcbeam --help'.\n"},
        {"a decimal mark alone",
         {QStringLiteral("--decimal-comma")},
         "",
         "rcbeam: Option 'decimal-comma' needs option 'batch'. Try 'rcbeam --help'.\n"},
        {"two schedules",
         {QStringLiteral("--batch"), QStringLiteral("a.csv"), QStringLiteral("--batch"),
          QStringLiteral("b.csv")},
         "",
         "rcbeam: Option 'batch' is given twice; a run checks one schedule. Try 'rcbeam "
         "--help'.\n"},
        {"an empty name",
         {QStringLiteral("--batch"), QString()},
         "",
         "rcbeam: The name given to option 'batch' is empty. Try 'rcbeam --help'.\n"},
        {"a delimiter that is none",
         {QStringLiteral("--batch"), QStringLiteral("-"), QStringLiteral("--delimiter"),
          QStringLiteral("|")},
         "",
         "rcbeam: Option 'delimiter' takes ',', ';' or tab. Try 'rcbeam --help'.\n"},
        {"both decimal marks",
         {QStringLiteral("--batch"), QStringLiteral("-"), QStringLiteral("--decimal-comma"),
          QStringLiteral("--decimal-point")},
         "",
         "rcbeam: Options 'decimal-comma' and 'decimal-point' exclude each other. Try 'rcbeam "
         "--help'.\n"},
        {"a header split at the wrong delimiter",
         {QStringLiteral("--batch"), QStringLiteral("-"), QStringLiteral("--delimiter"),
          QStringLiteral(",")},
         "mark;b;d';A's;d;As;fy;fc\nB1;300;50;600;500;2000;400;25\n",
         "rcbeam: Cannot read standard input: the header was read as 1 column "
         "(\"mark;b;d';A's;d;As;fy;fc\") and names none of b, d', A's, d, As, fy, fc; try "
         "--delimiter ';'.\n"},
        {"unknown option",
         {QStringLiteral("--batch"), example("schedule.csv"), QStringLiteral("--no-such-option")},
         "",
         "rcbeam: Unknown option 'no-such-option'. Try 'rcbeam --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runProgram(c.arguments, c.input);
        EXPECT_EQ(outcome.status, 2);
        // Not even a header row may come out, so redirected output stays empty when the run fails.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.message);
    }
}

// Every export means the same four beams, whatever its setting: the same moments, in the
// export's own delimiter and decimal mark, and the rows around them skipped.
TEST(BatchEndToEnd, SpreadsheetExportsInEverySettingGiveTheSameMoments) {
    struct Case {
        const char* file;
        // The decimal mark that the export uses, which the output is expected to keep.
        char decimal;
        // Text looked for anywhere in standard error, as the summary of cautions goes to the same
        // stream.
        std::string notices;
    };
    const Case cases[] = {
        {"en-default.csv", '.', ""},
        {"id-default.csv", ',', ""},
        {"de-semicolon.csv", ',', ""},
        {"de-comma-as-shown.csv", ',', ""},
        {"id-semicolon-as-shown.csv", ',', ""},
        {"utf16-tab.csv", '.', ""},
        {"cp1252.csv", '.', "is not UTF-8: it is read as Windows-1252.\n"},
        {"title-rows.csv", '.', "rcbeam: 1 row above the header of "},
    };
    const std::vector<std::string> moments = {"363.4039215686275", "258.98506953991364",
                                              "741.9190240252931", "63.783529411764704"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome outcome = runProgram(
            {QStringLiteral("--batch"), QString::fromStdString(kExports + "/" + c.file)});
        EXPECT_EQ(outcome.status, 1) << outcome.err << "B3 and B4 have a caution";
        // Taken by value, because the mark is replaced in the copy and the list has to serve the
        // next file unchanged.
        for (std::string moment : moments) {
            if (c.decimal == ',') {
                // Turns 363.4039215686275 into 363,4039215686275. Each moment in the list holds a
                // point, so the search always finds one.
                moment[moment.find('.')] = ',';
            }
            EXPECT_NE(outcome.out.find(moment), std::string::npos) << moment << "\n" << outcome.out;
        }
        EXPECT_NE(outcome.err.find(c.notices), std::string::npos) << outcome.err;
        // The total of 4 shows that title rows and other rows around the beams are not counted.
        EXPECT_NE(outcome.err.find("2 of 4 rows have a caution"), std::string::npos) << outcome.err;
    }
    // Kept out of the table because it expects status 0 and a silent standard error, where the
    // other exports end with cautions.
    const Outcome formulas =
        runProgram({QStringLiteral("--batch"), QString::fromStdString(kExports + "/formulas.csv")});
    EXPECT_EQ(formulas.status, 0) << "rows of empty cells are no rows: " << formulas.out;
    EXPECT_EQ(formulas.err, "");
}

// A German export under its own settings writes 2000 mm2 as 2.000: read as 2000, or refused,
// never as 2.
TEST(BatchEndToEnd, AThousandsPointIsNeverReadAsADecimalPoint) {
    const std::string header = "mark,b,d',A's,d,As,fy,fc\n";
    // The other values are whole numbers, so nothing in the schedule settles whether 2.000 is 2 or
    // 2000. The row has to be refused with a note that names the option to use.
    const Outcome unsettled = runProgram({QStringLiteral("--batch"), QStringLiteral("-")},
                                         header + "B1,300,50,600,500,2.000,400,25\n");
    EXPECT_EQ(unsettled.status, 1);
    EXPECT_EQ(unsettled.out.find("115.8"), std::string::npos) << unsettled.out;
    EXPECT_NE(unsettled.out.find("--decimal-comma if its point groups thousands"),
              std::string::npos)
        << unsettled.out;
    // The same bytes with the option given: 2.000 is now 2000, and the moment equals that of a
    // plain 2000. It is written with a decimal comma and therefore quoted, since the comma also
    // separates the columns.
    const Outcome told = runProgram(
        {QStringLiteral("--batch"), QStringLiteral("-"), QStringLiteral("--decimal-comma")},
        header + "B1,300,50,600,500,2.000,400,25\n");
    EXPECT_EQ(told.status, 0) << told.out;
    EXPECT_NE(told.out.find("\"363,4039215686275\""), std::string::npos) << told.out;
}

// A pipe whose writer waits: the first row's result comes out before the input ends. The test
// waits for that line, so it fails (after the wait) where the rows are kept back to the end.
TEST(BatchEndToEnd, RowsFromAWaitingPipeComeOutAsTheyAreMade) {
    // runProgram closes the input before it reads any output, so this test handles the process
    // itself.
    QProcess program;
    program.start(QStringLiteral(RCBEAM_BINARY), {QStringLiteral("--batch"), QStringLiteral("-")});
    ASSERT_TRUE(program.waitForStarted(30000));
    program.write("mark,b,d',A's,d,As,fy,fc\nB1,300,50,600,500,2000,400,25\n");
    std::string out;
    QElapsedTimer waited;
    waited.start();
    // A single read may bring only part of the line, so the pieces are gathered until the moment
    // appears. A wait that times out just starts another round; the timer bounds the whole at 60
    // seconds.
    while (out.find("363.4039215686275") == std::string::npos && waited.elapsed() < 60000) {
        program.waitForReadyRead(1000);
        out += program.readAllStandardOutput().toStdString();
    }
    EXPECT_NE(out.find("B1,300,50,600,500,2000,400,25,87.84313725490196,363.4039215686275"),
              std::string::npos)
        << "the first row, before the input ends: " << out;
    program.write("B2,300,60,1000,500,1400,400,25\n");
    // Only now does the input end, which lets the program finish; the rest of its output is added
    // to what was read before.
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    out += program.readAllStandardOutput().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_NE(out.find("B2,300,60"), std::string::npos) << out;
}

// What a shell hands on as it is: a file name that is no UTF-8, and an output that cannot be
// written.
TEST(BatchEndToEnd, TakesAnyFileNameAndTellsOfAnOutputThatCannotBeWritten) {
    const ScratchDirectory directory;
    // The byte E4 followed by a point is not valid UTF-8, though a Linux file name may hold it.
    const std::filesystem::path schedule = directory.path() / "beams\xE4.csv";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the shell starts.
    std::ofstream(schedule) << "b,d',A's,d,As,fy,fc\n300,50,600,500,2000,400,25\n";
    QProcess shell;
    shell.setWorkingDirectory(QString::fromStdString(directory.path().string()));
    // A QString argument would be encoded on its way to the child and could not carry the lone
    // byte, so printf makes it: octal 344 is hexadecimal E4. The script receives the program as
    // $0. The help runs only if the batch run exits with 0, and writes to /dev/full, where every
    // write fails for lack of space. The echo then prints the last status.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" --batch \"$(printf 'beams\\344.csv')\" && "
                                "\"$0\" --help > /dev/full; echo \" $?\""),
                 QStringLiteral(RCBEAM_BINARY)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const std::string out = shell.readAllStandardOutput().toStdString();
    const std::string err = shell.readAllStandardError().toStdString();
    // The moment proves that the batch run opened the file, so the closing 2 comes from the help
    // that could not be written.
    EXPECT_NE(out.find("363.4039215686275"), std::string::npos) << out << err;
    EXPECT_TRUE(out.ends_with(" 2\n")) << out;
    EXPECT_NE(err.find("rcbeam: Cannot write the help: "), std::string::npos) << err;
}

// Looks for the option spellings only, so the descriptions in the help can be reworded freely.
TEST(BatchEndToEnd, HelpNamesTheBatchOptions) {
    const Outcome outcome = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("--batch <FILE>"), std::string::npos);
    EXPECT_NE(outcome.out.find("--worksheet <NAME>"), std::string::npos);
    EXPECT_NE(outcome.out.find("-o, --output <FILE>"), std::string::npos);
    EXPECT_NE(outcome.out.find("--working"), std::string::npos);
    EXPECT_NE(outcome.out.find("--check"), std::string::npos);
    EXPECT_NE(outcome.out.find("--delimiter <CHAR>"), std::string::npos);
    EXPECT_NE(outcome.out.find("--decimal-comma"), std::string::npos);
    EXPECT_NE(outcome.out.find("--decimal-point"), std::string::npos);
}

} // namespace
