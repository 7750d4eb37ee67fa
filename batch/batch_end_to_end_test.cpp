// The built program in batch mode, run as over ssh or in CI: no display, no platform plugin
// chosen, in a directory of its own where it must leave no default.txt behind.

#include "scratch_directory.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kExamples = RCBEAM_EXAMPLES;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome runProgram(const QStringList& arguments, const std::string& input = {}) {
    const ScratchDirectory directory;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(directory.path().string()));
    program.start(QStringLiteral(RCBEAM_BINARY), arguments);
    EXPECT_TRUE(program.waitForStarted(30000));
    program.write(input.data(), static_cast<qint64>(input.size()));
    program.closeWriteChannel();
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "default.txt"))
        << "batch mode and the command line leave default.txt alone";
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

QString example(const char* name) {
    return QString::fromStdString(kExamples + "/" + name);
}

TEST(BatchEndToEnd, TheExampleScheduleGivesTheCheckedInResults) {
    struct Case {
        const char* name;
        QStringList arguments;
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
        SCOPED_TRACE(c.name);
        const Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, 1) << "rows without a result, with a caution, NOT OK";
        EXPECT_EQ(outcome.out, fileBytes(kExamples + "/" + c.expected));
        EXPECT_EQ(outcome.err, "rcbeam: 2 of 8 rows have no result, 3 have a caution and 1 is NOT "
                               "OK; the note column says why.\n");
    }
}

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
        {"unknown option",
         {QStringLiteral("--batch"), example("schedule.csv"), QStringLiteral("--no-such-option")},
         "",
         "rcbeam: Unknown option 'no-such-option'. Try 'rcbeam --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runProgram(c.arguments, c.input);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.message);
    }
}

TEST(BatchEndToEnd, HelpNamesTheBatchOptions) {
    const Outcome outcome = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("--batch <FILE>"), std::string::npos);
    EXPECT_NE(outcome.out.find("--worksheet <NAME>"), std::string::npos);
    EXPECT_NE(outcome.out.find("-o, --output <FILE>"), std::string::npos);
    EXPECT_NE(outcome.out.find("--working"), std::string::npos);
    EXPECT_NE(outcome.out.find("--check"), std::string::npos);
}

} // namespace
