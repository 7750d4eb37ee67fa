// The window moved between screens of different scales: the boxes and the result labels paint
// over pictures of their frames, which must be drawn at the scale of the screen the window is
// on, or they no longer match the frames around them.

#include "formPersegi.h"
#include "frames_behind.h"
#include "private_folders.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QScreen* screenOfScale(qreal scale) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == scale) {
            return screen;
        }
    }
    return nullptr;
}

TEST(ScaleTest, TheFramesPicturesFollowTheWindowToAScreenOfAnotherScale) {
    const ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    QScreen* const plain = screenOfScale(1);
    QScreen* const sharp = screenOfScale(2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sharp, nullptr);

    formPersegi window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.screen(), plain);
    // The first edit lays the pictures under the controls; this one leaves the section as it was.
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    QTest::keyClick(width, Qt::Key_0);
    QTest::keyClick(width, Qt::Key_Backspace);
    QApplication::processEvents();

    window.move(sharp->geometry().topLeft() + QPoint(233, 175));
    QApplication::processEvents();
    ASSERT_EQ(window.screen(), sharp);
    ASSERT_EQ(window.devicePixelRatioF(), 2);
    const QImage onSharp = window.grab().toImage();
    EXPECT_EQ(onSharp.devicePixelRatio(), 2);
    // Without pictures under the controls the two drawings would agree whatever their scale.
    const FramesBehind framesBehind = drawnWithFramesBehind(window);
    EXPECT_EQ(framesBehind.controlsThatPaintTheirBack, 9U)
        << "the seven boxes and the two result labels";
    EXPECT_EQ(differingPixels(framesBehind.image, onSharp), QRect()) << "on the screen of scale 2";

    window.move(plain->geometry().topLeft() + QPoint(233, 175));
    QApplication::processEvents();
    ASSERT_EQ(window.screen(), plain);
    EXPECT_EQ(differingPixels(drawnWithFramesBehind(window).image, window.grab().toImage()),
              QRect())
        << "back on the screen of scale 1";
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" RCBEAM_TWO_SCREENS);
    usePrivateUserFolders();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
