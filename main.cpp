// The program's start: the command line chooses what runs. With no argument it is the window.
#include "batch.h"
#include "field_value.h"
#include "formPersegi.h"
#include "parameter_file.h"
#include "section_directory.h"
#include "sheet_page.h"
#include "termination.h"
#include "workbook_reader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <variant>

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

// A menu launch starts in the home directory; --desktop keeps its default.txt out of there.
std::optional<std::string> enterDesktopDirectory() {
    const std::string path = desktopSectionDirectory(
        qEnvironmentVariable("XDG_DATA_HOME").toStdString(), QDir::homePath().toStdString());
    return enterSectionDirectory(path);
}

int windowMode(int argc, char* argv[], bool desktop) {
    QApplication application(argc, argv);
    // Ties the window to io.github.rcbeam.desktop in docks and task bars (the Wayland app id;
    // on X11 the window's class is the application name, the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.rcbeam"));
    quitOnTerminationSignals(application);
    if (desktop) {
        if (const std::optional<std::string> error = enterDesktopDirectory()) {
            std::fprintf(stderr, "rcbeam: %s\n", error->c_str());
            QMessageBox::critical(nullptr, QStringLiteral("rcbeam"),
                                  QString::fromStdString(*error));
            return 1;
        }
    }
    formPersegi window;
    window.show();
    return QApplication::exec();
}

// Needs fonts but no screen: the offscreen platform, unless the caller chose another.
int sheetMode(int argc, char* argv[], const QString& path, std::optional<double> demand) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication application(argc, argv);
    return writeSheetOfParameterFile(path, demand);
}

} // namespace

int main(int argc, char* argv[]) {
    ignoreFileSizeLimitSignal();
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
    const QCommandLineOption desktop(
        QStringLiteral("desktop"),
        QStringLiteral("Keep default.txt in $XDG_DATA_HOME/rcbeam (by default "
                       "~/.local/share/rcbeam), created when needed, instead of the working "
                       "directory. The desktop menu starts the program so."));
    parser.addOption(desktop);
    const QCommandLineOption sheet(
        QStringLiteral("sheet"),
        QStringLiteral("Writes the calculation sheet of the section in default.txt to <FILE.pdf> "
                       "and exits, without a display; default.txt is only read. Exit status 0 "
                       "when written, 1 when the section gives no result (the sheet says why), 2 "
                       "when default.txt cannot be read or the PDF cannot be written."),
        QStringLiteral("FILE.pdf"));
    parser.addOption(sheet);
    const QCommandLineOption mu(
        QStringLiteral("mu"),
        QStringLiteral("With --sheet: the factored moment Mu in kN-m (zero or more, the point as "
                       "decimal separator); the sheet then gives Mu / phi Mn and the verdict."),
        QStringLiteral("VALUE"));
    parser.addOption(mu);
    const QCommandLineOption batch(
        QStringLiteral("batch"),
        QStringLiteral("Checks every beam of the schedule in FILE, a CSV file with a header row "
                       "(- reads standard input) or an .xlsx or .ods workbook, and writes the "
                       "results as CSV to standard output. Needs no display and leaves "
                       "default.txt alone."),
        QStringLiteral("FILE"));
    const QCommandLineOption working(
        QStringLiteral("working"),
        QStringLiteral("With --batch: adds the working of the analysis to every row."));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("With --batch: adds to every row the check by strain compatibility (its "
                       "moment, its neutral-axis depth c, the ratio of Mn to its moment) and the "
                       "design strength by ACI 318-19 (beta1, eps t, phi, class, phi Mn, As min). "
                       "A schedule column Mu adds the verdict, with or without --check; the note "
                       "gives every caution in any run. Exit status 0 when every row has a result, "
                       "no caution and no NOT OK, 1 otherwise, 2 when nothing could be "
                       "processed."));
    const QCommandLineOption worksheet(
        QStringLiteral("worksheet"),
        QStringLiteral("With --batch and an .xlsx or .ods workbook: reads the worksheet NAME "
                       "instead of the first."),
        QStringLiteral("NAME"));
    const QCommandLineOption output(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("With --batch: writes the results to FILE instead of standard output, "
                       "replacing it only once they are all written; as an .xlsx workbook when "
                       "its name ends in .xlsx, as CSV otherwise."),
        QStringLiteral("FILE"));
    parser.addOption(batch);
    parser.addOption(worksheet);
    parser.addOption(output);
    parser.addOption(working);
    parser.addOption(check);
    if (!parser.parse(argumentsOf(argc, argv))) {
        return usageError(parser.errorText());
    }
    // --help-all as well: the Qt options it would list are not accepted before the window.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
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
    // One mode a run: a schedule and a sheet at once would leave one of them silently undone.
    const int modes = static_cast<int>(parser.isSet(batch)) +
                      static_cast<int>(parser.isSet(sheet)) +
                      static_cast<int>(parser.isSet(desktop));
    if (modes > 1) {
        return usageError(
            QStringLiteral("Options 'batch', 'sheet' and 'desktop' exclude each other."));
    }
    if (parser.isSet(mu) && !parser.isSet(sheet)) {
        return usageError(QStringLiteral("Option 'mu' needs option 'sheet'; a schedule gives Mu in "
                                         "a column."));
    }
    if (parser.isSet(batch) || parser.isSet(sheet)) {
        removeTemporaryFileOnTerminationSignals();
    }
    if (parser.isSet(batch)) {
        BatchOptions options;
        options.working = parser.isSet(working);
        options.check = parser.isSet(check);
        const std::string schedule = QFile::encodeName(parser.value(batch)).toStdString();
        BatchFiles files;
        files.worksheet = parser.value(worksheet).toStdString();
        files.output = QFile::encodeName(parser.value(output)).toStdString();
        if (parser.isSet(worksheet) && (schedule == "-" || !workbookFormatOf(schedule))) {
            return usageError(QStringLiteral("Option 'worksheet' needs a workbook, a schedule "
                                             "file whose name ends in .xlsx or .ods."));
        }
        if (parser.isSet(output) && files.output.empty()) {
            return usageError(QStringLiteral("The name given to option 'output' is empty."));
        }
        return batchMode(schedule, options, files);
    }
    for (const QCommandLineOption* batchOnly : {&worksheet, &output, &working, &check}) {
        if (parser.isSet(*batchOnly)) {
            return usageError(QStringLiteral("Option '%1' needs option 'batch'.")
                                  .arg(batchOnly->names().constFirst()));
        }
    }
    if (parser.isSet(sheet)) {
        if (parser.value(sheet).isEmpty()) {
            return usageError(QStringLiteral("The name given to option 'sheet' is empty."));
        }
        std::optional<double> demand;
        if (parser.isSet(mu)) {
            const auto value = fieldValue(withoutBlanks(parser.value(mu).toStdString()));
            if (!std::holds_alternative<double>(value) || !(std::get<double>(value) >= 0)) {
                return usageError(QStringLiteral("Option 'mu' needs a moment in kN-m, zero or "
                                                 "more, such as 250 or 312.5."));
            }
            demand = std::get<double>(value);
        }
        return sheetMode(argc, argv, parser.value(sheet), demand);
    }
    return windowMode(argc, argv, parser.isSet(desktop));
}
