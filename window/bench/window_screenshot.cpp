// Draws the window, started on the example section, into a PNG file for the README; with
// --working, the working window opened from it with Ctrl+R, as the display it runs on draws it
// (xvfb-run gives one). --set N=TEXT types TEXT into box N first (the cautions' picture), and
// --dark draws under a dark theme.

#include "formPersegi.h"
#include "working_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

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

// A dark theme as desktops give one: light texts on dark backs.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    return dark;
}

} // namespace

int main(int argc, char* argv[]) {
    bool working = false;
    bool dark = false;
    std::vector<std::pair<int, QString>> typed;
    int at = 1;
    for (; at < argc - 1; ++at) {
        if (std::strcmp(argv[at], "--working") == 0) {
            working = true;
        } else if (std::strcmp(argv[at], "--dark") == 0) {
            dark = true;
        } else if (std::strcmp(argv[at], "--set") == 0 && at + 1 < argc - 1 &&
                   std::strchr(argv[at + 1], '=') != nullptr) {
            const char* const set = argv[++at];
            typed.emplace_back(std::atoi(set), QString::fromLocal8Bit(std::strchr(set, '=') + 1));
        } else {
            break;
        }
    }
    if (at != argc - 1) {
        std::fprintf(stderr, "usage: %s [--working] [--dark] [--set N=TEXT]... OUTPUT.png\n",
                     argv[0]);
        return 2;
    }
    // The output path is taken before the program moves into its scratch directory.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    if (!working && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }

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
    for (const auto& [box, text] : typed) {
        if (auto* edited = window.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(box))) {
            edited->setText(text);
        }
    }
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
