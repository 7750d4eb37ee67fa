// The program's start: the command line chooses what runs. With no argument it is the window.
#include "batch.h"
#include "formPersegi.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

// One line on standard error and the status of a command line that could not be understood; 1
// is left to the modes, for "done, but not every result could be made".
int usageError(const QString& message) {
    std::fprintf(stderr, "rcbeam: %s Try 'rcbeam --help'.\n", qPrintable(message));
    return 2;
}

int windowMode(int argc, char* argv[]) {
    QApplication application(argc, argv);
    formPersegi window;
    window.show();
    window.showPendingMessage();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("rcbeam"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RCBEAM_VERSION));

    // Parsed before any application object exists, so that no option needs a display.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Nominal moment capacity of a doubly reinforced rectangular concrete "
                       "section. With no option, opens the window, which keeps the section in "
                       "default.txt in the working directory."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption batch(
        QStringLiteral("batch"),
        QStringLiteral("Checks every beam of the schedule in FILE, a CSV file with a header row "
                       "(- reads standard input), and writes the results as CSV to standard "
                       "output. Needs no display and leaves default.txt alone."),
        QStringLiteral("FILE"));
    const QCommandLineOption working(
        QStringLiteral("working"),
        QStringLiteral("With --batch: adds the working of the analysis to every row."));
    parser.addOption(batch);
    parser.addOption(working);
    if (!parser.parse(argumentsOf(argc, argv))) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        const QCoreApplication application(argc, argv);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("rcbeam %s\n", RCBEAM_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("Unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()));
    }
    if (parser.isSet(batch)) {
        BatchOptions options;
        options.working = parser.isSet(working);
        return batchMode(QFile::encodeName(parser.value(batch)).toStdString(), options);
    }
    if (parser.isSet(working)) {
        return usageError(QStringLiteral("Option 'working' needs option 'batch'."));
    }
    return windowMode(argc, argv);
}
