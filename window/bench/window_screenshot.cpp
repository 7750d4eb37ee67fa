// Draws the window, started on the example section, into a PNG file for the README; with
// --working, the working window opened from it with Ctrl+R, as the display it runs on draws it
// (xvfb-run gives one).

#include "formPersegi.h"
#include "working_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// The working window once it is on screen, or nothing.
QWidget* openedWorking(formPersegi& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return nullptr;
    }
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    auto* working = window.findChild<WorkingWindow*>();
    if (working == nullptr || !QTest::qWaitForWindowExposed(working)) {
        return nullptr;
    }
    QTest::qWait(200);
    return working;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool working = argc == 3 && std::strcmp(argv[1], "--working") == 0;
    if (argc != 2 && !working) {
        std::fprintf(stderr, "usage: %s [--working] OUTPUT.png\n", argv[0]);
        return 2;
    }
    // The output path is taken before the program moves into its scratch directory.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    if (!working && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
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
    QWidget* shown = &window;
    if (working && (shown = openedWorking(window)) == nullptr) {
        std::fprintf(stderr, "the working window did not open\n");
        return 1;
    }
    if (!QDir().mkpath(QFileInfo(output).path()) || !shown->grab().save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
