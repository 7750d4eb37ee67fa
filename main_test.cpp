// The built program's command line, as a shell or the desktop's menu gives it.
#include "file_pin.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace {

// What one run of the program left behind. The status is -1 where it gave no exit code of its own,
// which no test expects.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// No display at all: options that only print must never reach the platform plugin.
QProcessEnvironment environmentWithoutDisplay() {
    // Starts from the test's own environment and takes out what could lead to a screen.
    // QT_QPA_PLATFORM goes too, or an offscreen setting of the caller would hide an option that
    // needs a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

// Runs the program to its end and collects both streams. A run that cannot start or takes longer
// than 30 seconds gives -1 and empty texts.
Outcome outcomeOf(const QStringList& arguments) {
    QProcess program;
    program.setProcessEnvironment(environmentWithoutDisplay());
    program.start(QStringLiteral(RCBEAM_BINARY), arguments);
    if (!program.waitForFinished(30000)) {
        program.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed with it
        // still running.
        program.waitForFinished(30000);
        return {-1, {}, {}};
    }
    // The exit code means something only after a normal exit; a crash becomes -1 and cannot pass
    // for status 0 or 2.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

// Starts the window offscreen with the given environment, waits until done() holds or the
// program ends, then closes it; whether done() held while it ran.
bool windowReached(const QStringList& arguments, const QProcessEnvironment& environment,
                   const std::function<bool()>& done) {
    QProcess program;
    program.setProcessEnvironment(environment);
    // What the program prints appears in the test's own output, where it helps to explain a
    // failure.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(RCBEAM_BINARY), arguments);
    if (!program.waitForStarted(30000)) {
        return false;
    }
    const QDeadlineTimer deadline(60000);
    bool reached = false;
    // done() is asked first in each round, so a condition met just as the program ended still
    // counts. The deadline of 60 seconds ends the wait when it is never met.
    while (!(reached = done()) && program.state() == QProcess::Running && !deadline.hasExpired()) {
        // Serves as the pause between two looks and lets QProcess notice the program's end, as no
        // event loop runs here to update state().
        program.waitForFinished(20);
    }
    // On Unix this sends SIGTERM, which the window answers by leaving its event loop; the kill is
    // for a program that does not end within 30 seconds.
    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(30000);
    }
    return reached;
}

} // namespace

// With no display and no platform chosen, an option that made a GUI application first would fail
// here instead of printing.
TEST(CommandLine, HelpAndVersionPrintWithoutADisplay) {
    for (const char* option : {"--help", "-h", "--help-all"}) {
        const Outcome help = outcomeOf({QString::fromLatin1(option)});
        EXPECT_EQ(help.status, 0) << option << ": " << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: "))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--desktop"))) << help.out.toStdString();
        EXPECT_EQ(help.err, QString()) << option;
    }

    const Outcome version = outcomeOf({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("rcbeam " RCBEAM_VERSION "\n"));
}

// The cases fail at different points: the parser refuses unknown options and a value for
// --version, and main refuses stray arguments and the empty sheet name.
TEST(CommandLine, UsageErrorsGiveOneLineOnStandardErrorAndStatus2) {
    const QStringList cases[] = {
        {QStringLiteral("--no-such-option")},
        {QStringLiteral("-x")},
        {QStringLiteral("default.txt")},
        {QStringLiteral("--desktop"), QStringLiteral("stray")},
        {QStringLiteral("--version=2")},
        {QStringLiteral("--sheet"), QString()},
    };
    for (const QStringList& arguments : cases) {
        const Outcome outcome = outcomeOf(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.out, QString()) << arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.err.count(QLatin1Char('\n')), 1) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("rcbeam: ")))
            << outcome.err.toStdString();
    }
    // Pins the reason as well, since status 2 alone would not tell an empty name from a PDF that
    // could not be written.
    EXPECT_TRUE(
        outcomeOf({QStringLiteral("--sheet"), QString()}).err.contains(QStringLiteral("is empty")));
}

// Two modes at once would leave one of them silently undone: the window and a command-line
// mode. A schedule with a sheet is the schedule's package, one mode.
TEST(CommandLine, ModesExcludeEachOther) {
    // The files named here need not exist, because the modes are compared before any file is
    // opened.
    const QStringList cases[] = {
        {QStringLiteral("--batch"), QStringLiteral("schedule.csv"), QStringLiteral("--desktop")},
        {QStringLiteral("--sheet"), QStringLiteral("beam.pdf"), QStringLiteral("--desktop")},
    };
    for (const QStringList& arguments : cases) {
        const Outcome outcome = outcomeOf(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("excludes options 'batch' and 'sheet'")))
            << outcome.err.toStdString();
    }
}

// The menu's launch: the section lives in $XDG_DATA_HOME/rcbeam, never in the directory the
// program was started from.
TEST(CommandLine, DesktopKeepsTheSectionInTheDataDirectory) {
    const ScratchDirectory scratch;
    const std::filesystem::path data = scratch.path() / "data/rcbeam";
    std::filesystem::create_directories(data);
    // Bare line feeds: only a save by the program brings back the CR LF form.
    ASSERT_TRUE(writeBytes(data / "default.txt", "300,50,1000,450,2000\n400,25\n"));
    const FilePin original(data / "default.txt");
    QProcessEnvironment environment = environmentWithoutDisplay();
    // Set explicitly, because the window mode chooses no platform itself as the sheet does.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromStdString((scratch.path() / "data").string()));

    EXPECT_TRUE(windowReached({QStringLiteral("--desktop")}, environment,
                              [&] { return original.changed(); }));
    // Read after windowReached has returned, when the program has ended and can no longer be
    // writing the file.
    EXPECT_EQ(fileBytes(data / "default.txt"), kExampleFile);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "default.txt"));
}

// Neither 'new' nor 'share' exists at the start, so the whole path has to be created, not just its
// last directory. The wait ends as soon as the directory is there; no saved section is asked for.
TEST(CommandLine, DesktopCreatesTheDataDirectoryOnTheFirstStart) {
    const ScratchDirectory scratch;
    const std::filesystem::path data = scratch.path() / "new/share";
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));

    EXPECT_TRUE(windowReached({QStringLiteral("--desktop")}, environment,
                              [&] { return std::filesystem::is_directory(data / "rcbeam"); }));
}
