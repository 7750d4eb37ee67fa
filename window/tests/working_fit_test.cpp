// The working window opened from a main window at the left, in the middle and at the right of a
// 1280 by 1024 screen: it opens beside the main window, leaving its boxes and result in view,
// and fits the screen with every button on it. CTest runs this program once per setting, which
// RCBEAM_FIT_SETTING names: "96", "192" (a font DPI of 192 with the toolkit's scaling off, so
// that fonts grow and the pixels do not) or "scale2" (a scale factor of 2).

#include "file_pin.h"
#include "formPersegi.h"
#include "scratch_directory.h"
#include "section_records.h"
#include "working_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

QByteArray setting() {
    const QByteArray named = qgetenv("RCBEAM_FIT_SETTING");
    return named.isEmpty() ? QByteArray("96") : named;
}

QRect globalRect(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

struct MainPlace {
    const char* name;
    int x;
};

TEST(WorkingFitTest, OpensBesideTheMainWindowAndFitsTheScreen) {
    const std::array<MainPlace, 4> places{{
        {"at the left", 0},
        {"at the design's place", 233},
        {"in the middle", 426},
        {"at the right", 853},
    }};
    for (const MainPlace& place : places) {
        const ScratchDirectory directory;
        ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
        formPersegi window;
        window.show();
        const QRect available = window.screen()->availableGeometry();
        window.move(std::min(place.x, available.width() - window.frameGeometry().width()), 175);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        auto* working = window.findChild<WorkingWindow*>();
        ASSERT_NE(working, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(working));

        EXPECT_TRUE(available.contains(working->frameGeometry()))
            << place.name << ": " << working->frameGeometry().x() << ","
            << working->frameGeometry().y() << " " << working->frameGeometry().width() << "x"
            << working->frameGeometry().height() << " on " << available.width() << "x"
            << available.height();
        for (const QPushButton* button : working->findChildren<QPushButton*>()) {
            EXPECT_TRUE(available.contains(globalRect(*button)))
                << place.name << ": " << button->text().toStdString() << " off screen";
        }
        // At 96 DPI every place has room beside: to the right, the left or below.
        if (setting() == "96") {
            EXPECT_FALSE(working->frameGeometry().intersects(window.frameGeometry())) << place.name;
        }
        // Wherever it opens, the moment stays in view: on the screens here a place that leaves
        // it so always exists, and the window takes the one that covers the least.
        const auto* moment = window.findChild<QLabel*>(QStringLiteral("Label8"));
        EXPECT_FALSE(working->frameGeometry().intersects(globalRect(*moment))) << place.name;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" RCBEAM_SQUARE_SCREEN);
    if (setting() == "scale2") {
        qputenv("QT_SCALE_FACTOR", "2");
    } else {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        qputenv("QT_FONT_DPI", setting());
    }
    // The working window keeps its fields in the user's settings: here in a folder of the run's
    // own.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
