#pragma once

// For tests of the command line: the built program (RCBEAM_BINARY) run to its end without a
// display, as a script or CI runs it, in the C locale unless the test asks for another.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

struct ProgramRun {
    int status;
    std::string error;
    std::string output;
};

inline ProgramRun runProgram(const QStringList& arguments, int timeoutMs = 120000) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!environment.contains(QStringLiteral("LC_ALL"))) {
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RCBEAM_BINARY), arguments);
    EXPECT_TRUE(program.waitForFinished(timeoutMs));
    return {program.exitCode(), program.readAllStandardError().toStdString(),
            program.readAllStandardOutput().toStdString()};
}
