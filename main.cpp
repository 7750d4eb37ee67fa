// The program's start: the command line chooses what runs. With no argument it is the window.
#include "batch.h"
#include "field_value.h"
#include "formPersegi.h"
#include "parameter_file.h"
#include "schedule_package.h"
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

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// Decodes the arguments without an application object, which QCoreApplication::arguments() would
// need. The program's own name stays in front, because the parser skips the first entry.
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
    // The message goes in as an argument, not as the format, so a percent sign in what the user
    // typed prints as it is.
    std::fprintf(stderr, "rcbeam: %s Try 'rcbeam --help'.\n", qPrintable(message));
    return 2;
}

// Text the program was asked to print, such as --help, reached standard output; one line on
// standard error and status 2 where it did not (a full disk, a closed pipe).
int printed(const char* what) {
    // Output to a file or pipe is buffered, so a full disk may show only at the flush. The second
    // test catches a write that failed earlier, which a later flush need not report again.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "rcbeam: Cannot write the %s: %s.\n", what, std::strerror(errno));
        return 2;
    }
    return 0;
}

// The schedule's name as the command line gave its bytes: a file name need not be UTF-8, and a
// name decoded to text and encoded again would lose what is not.
std::optional<std::string> batchFileArgument(int argc, char* argv[]) {
    // Scans the raw arguments for the two forms the parser accepts, '--batch FILE' and
    // '--batch=FILE', and returns the first match. The scan starts after the program's name;
    // without a match the caller falls back on the parser's decoded text.
    constexpr std::string_view kOption = "--batch";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // What follows a bare '--' is positional for the parser too, so a '--batch' there is no
        // option.
        if (argument == "--") {
            break;
        }
        if (argument == kOption && i + 1 < argc) {
            return std::string(argv[i + 1]);
        }
        // In '--batch=a.csv' the character at index 7 is '=' and the name starts at index 8. The
        // length test keeps that index within the argument, and the test for '=' keeps a longer
        // option with the same beginning from matching.
        if (argument.starts_with(kOption) && argument.size() > kOption.size() &&
            argument[kOption.size()] == '=') {
            return std::string(argument.substr(kOption.size() + 1));
        }
        // The option stands last and has no value to take.
        if (argument == kOption) {
            break;
        }
    }
    return std::nullopt;
}

// The options that tell a schedule's dialect where the schedule itself does not settle it.
struct DialectOptions {
    QCommandLineOption delimiter{
        QStringLiteral("delimiter"),
        QStringLiteral("With --batch: the schedule's delimiter, ',' ';' or tab. By default it is "
                       "the one under which a row among the first 20 names all seven values; "
                       "that row is the header, and the rows above it are skipped."),
        QStringLiteral("CHAR")};
    QCommandLineOption decimalComma{
        QStringLiteral("decimal-comma"),
        QStringLiteral("With --batch: the comma is the schedule's decimal mark and the point "
                       "groups thousands (1.250,5).")};
    QCommandLineOption decimalPoint{
        QStringLiteral("decimal-point"),
        QStringLiteral("With --batch: the point is the schedule's decimal mark and the comma "
                       "groups thousands (1,250.5). Without either option a value that reads "
                       "only one way (27,5 or 27.5) settles the mark for the file, and a value "
                       "that reads both ways (2.000) is refused with a note. The output uses "
                       "the schedule's delimiter and decimal mark.")};

    // The pointers lead into this object, so it must outlive their use. main registers the options
    // from this list and also refuses them from it where no schedule is given, so an option added
    // to the struct belongs here as well.
    [[nodiscard]] std::array<const QCommandLineOption*, 3> all() const {
        return {&delimiter, &decimalComma, &decimalPoint};
    }

    // The dialect given into the batch's options, or why the command line is not understood.
    [[nodiscard]] std::optional<QString> readInto(const QCommandLineParser& parser,
                                                  BatchOptions& options) const {
        // The delimiter may already be stored when the decimal marks turn out to contradict each
        // other; the caller drops the options on any error, so a half-filled set goes no further.
        if (parser.isSet(delimiter)) {
            const QString given = parser.value(delimiter);
            // Whole strings are compared, so ',,' or an empty value is refused and front() has
            // exactly one character to give.
            if (given == QStringLiteral(",") || given == QStringLiteral(";")) {
                options.delimiter = given.front().toLatin1();
            } else if (given == QStringLiteral("tab") || given == QStringLiteral("\t")) {
                // The word is accepted beside the character itself, which is awkward to type in a
                // shell.
                options.delimiter = '\t';
            } else {
                return QStringLiteral("Option 'delimiter' takes ',', ';' or tab.");
            }
        }
        if (parser.isSet(decimalComma) && parser.isSet(decimalPoint)) {
            return QStringLiteral(
                "Options 'decimal-comma' and 'decimal-point' exclude each other.");
        }
        // With both options refused above, at most one is set here; with neither, the mark is left
        // for the schedule's values to settle.
        options.marks = parser.isSet(decimalComma)   ? DecimalMarks::Comma
                        : parser.isSet(decimalPoint) ? DecimalMarks::Point
                                                     : DecimalMarks::Unsettled;
        return std::nullopt;
    }
};

// How the schedule is to be read, the same for the batch mode and a package: its dialect, and for
// a workbook its worksheet; or why the command line is not understood.
std::variant<ScheduleReading, QString> scheduleReadingOf(const QCommandLineParser& parser,
                                                         const DialectOptions& dialect,
                                                         const QCommandLineOption& worksheet,
                                                         const std::string& schedule) {
    ScheduleReading reading;
    // Fills the reading from the options first, then refuses what does not suit the kind of
    // schedule. The decimal options are let through for a workbook; only the delimiter is refused
    // there.
    if (const auto error = dialect.readInto(parser, reading.options)) {
        return *error;
    }
    // An option that is not set has an empty value, so an empty worksheet name stands for no
    // choice.
    reading.worksheet = parser.value(worksheet).toStdString();
    // The kind is told by the file's name alone, and '-' is standard input, which counts as no
    // workbook. '--worksheet' together with '--batch -' is therefore refused below.
    const bool workbook = schedule != "-" && workbookFormatOf(schedule).has_value();
    if (parser.isSet(worksheet) && !workbook) {
        return QStringLiteral("Option 'worksheet' needs a workbook, a schedule file whose name "
                              "ends in .xlsx or .ods.");
    }
    // Zero stands for no delimiter given; readInto stores a character only where the option is
    // set.
    if (workbook && reading.options.delimiter != 0) {
        return QStringLiteral("Option 'delimiter' is for CSV; a workbook's cells need none.");
    }
    return reading;
}

// A menu launch starts in the home directory; --desktop keeps its default.txt out of there.
std::optional<std::string> enterDesktopDirectory() {
    // An unset XDG_DATA_HOME arrives as an empty string, and the home directory goes along for the
    // default place. The result is empty on success, else the error to show.
    const std::string path = desktopSectionDirectory(
        qEnvironmentVariable("XDG_DATA_HOME").toStdString(), QDir::homePath().toStdString());
    return enterSectionDirectory(path);
}

// Runs the window until its event loop ends and returns the loop's status. The order matters: the
// application object comes before the signal notifier, which belongs to it, and before any widget,
// the error box included.
int windowMode(int argc, char* argv[], bool desktop) {
    QApplication application(argc, argv);
    // Ties the window to io.github.rcbeam.desktop in docks and task bars (the Wayland app id;
    // on X11 the window's class is the application name, the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.rcbeam"));
    quitOnTerminationSignals(application);
    // The directory is entered before the window exists, so that a default.txt named relative to
    // the working directory is the one in the data directory from the start.
    if (desktop) {
        if (const std::optional<std::string> error = enterDesktopDirectory()) {
            // The error goes out twice because a launch from the menu has no terminal to show
            // standard error. The program then ends with status 1 and opens no window that would
            // keep its section in the wrong directory.
            std::fprintf(stderr, "rcbeam: %s\n", error->c_str());
            QMessageBox::critical(nullptr, QStringLiteral("rcbeam"),
                                  QString::fromStdString(*error));
            return 1;
        }
    }
    // Declared after the application, the window is destroyed before it, as Qt asks of widgets.
    formPersegi window;
    window.show();
    return QApplication::exec();
}

// The sheet and the package need fonts but no screen: the offscreen platform, unless the caller
// chose another.
int withFontsAndNoScreen(int argc, char* argv[], const std::function<int()>& draw) {
    // A variable that is set but empty counts as no choice. It has to be written before the
    // application object is made, since the constructor loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The object lives until draw has returned, so fonts can be used throughout the drawing. The
    // status draw returns becomes the program's exit status.
    const QGuiApplication application(argc, argv);
    return draw();
}

// The title block from its options, in the order project, member, designed by, checked by,
// revision, date.
TitleBlock titleOf(const QCommandLineParser& parser,
                   std::span<const QCommandLineOption* const, 6> options) {
    // Options not given yield empty strings. The span's fixed length makes the compiler refuse a
    // list of another size, but not one in another order: six strings in the wrong order would
    // compile and print under the wrong headings.
    const auto value = [&](std::size_t i) { return parser.value(*options[i]).toStdString(); };
    return {value(0), value(1), value(2), value(3), value(4), value(5)};
}

// What a package cannot take: the schedule from standard input, which it reads twice, an empty
// name, and the options of one sheet or of the CSV it does not write. The options of how the
// schedule is read it takes as the batch mode does.
std::optional<QString> packageUsageProblem(const QCommandLineParser& parser,
                                           std::initializer_list<const QCommandLineOption*> others,
                                           const QCommandLineOption& batch,
                                           const QCommandLineOption& sheet) {
    // Returns the first problem found, or nothing when the package can go ahead. It reads only the
    // parser, so a refusal comes before any file is opened.
    if (parser.value(batch) == QStringLiteral("-")) {
        return QStringLiteral("A package reads its schedule twice, which standard input cannot "
                              "give; name the schedule's file.");
    }
    // An empty --batch is refused before, as in every mode.
    if (parser.value(sheet).isEmpty()) {
        return QStringLiteral("The name given to option 'sheet' is empty.");
    }
    // The caller lists the options to refuse. Those of the title block other than the member stay
    // allowed, as they hold for every sheet.
    for (const QCommandLineOption* option : others) {
        if (parser.isSet(*option)) {
            return QStringLiteral("Option '%1' has no use in a package: each sheet takes its "
                                  "member and Mu from the schedule, and no CSV is written.")
                .arg(option->names().constFirst());
        }
    }
    return std::nullopt;
}

} // namespace

// Parses the command line, answers help and version, refuses combinations that make no sense, and
// then hands over to one mode, whose return value is the exit status. The branches depend on their
// order: the package is tried before the plain batch, the batch before the single sheet, and the
// window is what remains.
int main(int argc, char* argv[]) {
    // With the signal for an exceeded file size limit ignored, such a write fails with an error
    // that can be reported, where the signal's default would end the process.
    ignoreFileSizeLimitSignal();
    // These setters are static and work before an application object exists; whichever one is made
    // later uses the values.
    QCoreApplication::setApplicationName(QStringLiteral("rcbeam"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RCBEAM_VERSION));

    // Parsed before any application object exists, so that no option needs a display.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Nominal moment capacity of a doubly reinforced rectangular concrete "
                       "section. With no option, opens the window, which keeps the section in "
                       "default.txt in the working directory."));
    // This call registers --help-all along with --help and -h, which is why that name can be asked
    // for below without an option object of its own.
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
                       "when default.txt cannot be read or the PDF cannot be written. With "
                       "--batch: the schedule's calculation package, a summary and every row's "
                       "sheet with a bookmark each, and the batch mode's exit status; the schedule "
                       "is read as --batch reads it, by --worksheet, --delimiter and the decimal "
                       "options."),
        QStringLiteral("FILE.pdf"));
    parser.addOption(sheet);
    const QCommandLineOption mu(
        QStringLiteral("mu"),
        QStringLiteral("With --sheet: the factored moment Mu in kN-m (zero or more, the point as "
                       "decimal separator); the sheet then gives Mu / phi Mn and the verdict."),
        QStringLiteral("VALUE"));
    parser.addOption(mu);
    // The title block of every page; an empty field prints as a blank to fill by hand.
    const QCommandLineOption project(QStringLiteral("project"),
                                     QStringLiteral("With --sheet: the project, for the title "
                                                    "block of every page."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption member(
        QStringLiteral("member"),
        QStringLiteral("With --sheet: the member's mark, such as B12. A package takes each "
                       "member's from the schedule's column mark, member or beam."),
        QStringLiteral("TEXT"));
    const QCommandLineOption designedBy(QStringLiteral("by"),
                                        QStringLiteral("With --sheet: who designed the member."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption checkedBy(QStringLiteral("checked"),
                                       QStringLiteral("With --sheet: who checked the design."),
                                       QStringLiteral("NAME"));
    const QCommandLineOption revision(QStringLiteral("revision"),
                                      QStringLiteral("With --sheet: the revision, such as P2."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption date(
        QStringLiteral("date"),
        QStringLiteral("With --sheet: the date of the revision (by default today's)."),
        QStringLiteral("TEXT"));
    // titleOf reads this list by position, so its order must stay that of the title block's
    // fields. The same list registers the options and refuses them where no sheet is asked for.
    const QCommandLineOption* const titleOptions[] = {&project,   &member,   &designedBy,
                                                      &checkedBy, &revision, &date};
    for (const QCommandLineOption* option : titleOptions) {
        parser.addOption(*option);
    }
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
    // Lives to the end of main, so the pointers that all() hands out stay valid for the checks
    // further down.
    const DialectOptions dialect;
    for (const QCommandLineOption* option : dialect.all()) {
        parser.addOption(*option);
    }
    // parse() only records the options and reports an unknown one or a value left out. process()
    // would print and exit by itself and needs an application object.
    if (!parser.parse(argumentsOf(argc, argv))) {
        return usageError(parser.errorText());
    }
    // --help-all as well: the Qt options it would list are not accepted before the window.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // The usage line takes the program's name from the application object, so one is made
        // here; a QCoreApplication needs no display.
        const QCoreApplication application(argc, argv);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return printed("help");
    }
    if (parser.isSet(version)) {
        std::printf("rcbeam %s\n", RCBEAM_VERSION);
        return printed("version");
    }
    // Help and version have returned by now, so 'rcbeam --help stray' still prints the help. Any
    // other stray argument ends here, before a mode starts.
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("Unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()));
    }
    // One mode a run; a schedule with a sheet is the package of the schedule's sheets.
    const bool package = parser.isSet(batch) && parser.isSet(sheet);
    // Batch and sheet count as one mode, so '--batch' with '--sheet' gives 1 and passes, while
    // '--sheet' with '--desktop' gives 2 and is refused.
    const int modes = static_cast<int>(parser.isSet(batch) || parser.isSet(sheet)) +
                      static_cast<int>(parser.isSet(desktop));
    if (modes > 1) {
        return usageError(QStringLiteral("Option 'desktop' excludes options 'batch' and 'sheet'."));
    }
    // Without this check a title given to the window or to a plain batch would be dropped without
    // a word.
    for (const QCommandLineOption* option : titleOptions) {
        if (parser.isSet(*option) && !parser.isSet(sheet)) {
            return usageError(QStringLiteral("Option '%1' needs option 'sheet'.")
                                  .arg(option->names().constFirst()));
        }
    }
    if (parser.isSet(mu) && !parser.isSet(sheet)) {
        return usageError(QStringLiteral("Option 'mu' needs option 'sheet'; a schedule gives Mu in "
                                         "a column."));
    }
    // Only for the modes that write result files. The window handles the same signals in its own
    // way, through its event loop, and is not reached when either option is set.
    if (parser.isSet(batch) || parser.isSet(sheet)) {
        removeTemporaryFileOnTerminationSignals();
    }
    if (parser.isSet(batch)) {
        // With '--batch a.csv --batch b.csv' the parser's value() gives the last name and
        // batchFileArgument the first, so a second one is refused before either is used.
        if (parser.values(batch).size() > 1) {
            return usageError(
                QStringLiteral("Option 'batch' is given twice; a run checks one schedule."));
        }
        // Both the package and the plain batch rely on this check and do not repeat it.
        if (parser.value(batch).isEmpty()) {
            return usageError(QStringLiteral("The name given to option 'batch' is empty."));
        }
    }
    // Prefers the bytes as typed; the parser's text, encoded back to a file name, serves only
    // where the scan finds none. Called only when --batch is set.
    const auto scheduleFile = [&] {
        return batchFileArgument(argc, argv)
            .value_or(QFile::encodeName(parser.value(batch)).toStdString());
    };
    // Must come before the plain batch, whose condition a package also meets; the other way round
    // the sheets would never be written.
    if (package) {
        if (const std::optional<QString> problem = packageUsageProblem(
                parser, {&mu, &member, &working, &check, &output}, batch, sheet)) {
            return usageError(*problem);
        }
        // Read before the application object is made, as QGuiApplication may remove arguments it
        // knows from argv.
        const std::string schedule = scheduleFile();
        auto reading = scheduleReadingOf(parser, dialect, worksheet, schedule);
        if (const auto* problem = std::get_if<QString>(&reading)) {
            return usageError(*problem);
        }
        // The captures are references to locals of main. That holds because the function is called
        // before withFontsAndNoScreen returns.
        return withFontsAndNoScreen(argc, argv, [&] {
            return writeSchedulePackage(schedule, std::get<ScheduleReading>(reading),
                                        parser.value(sheet), titleOf(parser, titleOptions));
        });
    }
    // Runs without any application object, since it draws nothing. The dialect's options are
    // copied out of the reading and the two switches for additional columns added to them.
    if (parser.isSet(batch)) {
        const std::string schedule = scheduleFile();
        auto reading = scheduleReadingOf(parser, dialect, worksheet, schedule);
        if (const auto* problem = std::get_if<QString>(&reading)) {
            return usageError(*problem);
        }
        BatchOptions options = std::get<ScheduleReading>(reading).options;
        options.working = parser.isSet(working);
        options.check = parser.isSet(check);
        BatchFiles files;
        files.worksheet = std::get<ScheduleReading>(reading).worksheet;
        // Encoded to the bytes the file system uses. The name is empty when the option is not
        // given, which leaves the results on standard output.
        files.output = QFile::encodeName(parser.value(output)).toStdString();
        // Without this check '--output ""', as from an unset shell variable, would look like no
        // option at all and send the results to standard output.
        if (parser.isSet(output) && files.output.empty()) {
            return usageError(QStringLiteral("The name given to option 'output' is empty."));
        }
        return batchMode(schedule, options, files);
    }
    // Kept in a variable because begin() and end() below must come from the same array; two calls
    // of all() would return two.
    const auto dialectOptions = dialect.all();
    // No schedule is given from here on, so every option that only concerns one is refused instead
    // of being ignored.
    std::vector<const QCommandLineOption*> batchOnly{&worksheet, &output, &working, &check};
    batchOnly.insert(batchOnly.end(), dialectOptions.begin(), dialectOptions.end());
    for (const QCommandLineOption* option : batchOnly) {
        if (parser.isSet(*option)) {
            return usageError(QStringLiteral("Option '%1' needs option 'batch'.")
                                  .arg(option->names().constFirst()));
        }
    }
    if (parser.isSet(sheet)) {
        if (parser.value(sheet).isEmpty()) {
            return usageError(QStringLiteral("The name given to option 'sheet' is empty."));
        }
        // Empty means no moment was given, which is not the same as a moment of zero, a value the
        // option accepts.
        std::optional<double> demand;
        if (parser.isSet(mu)) {
            const auto value = fieldValue(withoutBlanks(parser.value(mu).toStdString()));
            // The negated comparison also refuses a NaN, which 'value < 0' would let through. So
            // '-5' and text that is no number end here, while '0' passes.
            if (!std::holds_alternative<double>(value) || !(std::get<double>(value) >= 0)) {
                return usageError(QStringLiteral("Option 'mu' needs a moment in kN-m, zero or "
                                                 "more, such as 250 or 312.5."));
            }
            demand = std::get<double>(value);
        }
        return withFontsAndNoScreen(argc, argv, [&] {
            return writeSheetOfParameterFile(parser.value(sheet), demand,
                                             titleOf(parser, titleOptions));
        });
    }
    // With batch and sheet both ruled out, only --desktop or no mode option at all is left.
    return windowMode(argc, argv, parser.isSet(desktop));
}
