// Draws the window, started on the example section, into a PNG file for the README.

#include "formPersegi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // The output path is taken before the program moves into its scratch directory.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    const QTemporaryDir scratch;
    if (!scratch.isValid() ||
        !QFile::copy(QStringLiteral(RCBEAM_EXAMPLE_FILE), scratch.filePath("default.txt")) ||
        !QDir::setCurrent(scratch.path())) {
        std::fprintf(stderr, "cannot prepare a working directory with the example section\n");
        return 1;
    }
    formPersegi window;
    window.show();
    QApplication::processEvents();
    if (!QDir().mkpath(QFileInfo(output).path()) || !window.grab().save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
