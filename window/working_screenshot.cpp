// Draws the working window, opened from the window started on the example section, into a PNG
// file for the README. Run it under a display (xvfb-run) to see what a desktop draws.

#include "formPersegi.h"
#include "working_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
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
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    auto* working = window.findChild<WorkingWindow*>();
    if (working == nullptr || !QTest::qWaitForWindowExposed(working)) {
        std::fprintf(stderr, "the working window did not open\n");
        return 1;
    }
    QTest::qWait(200);
    if (!QDir().mkpath(QFileInfo(output).path()) || !working->grab().save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
