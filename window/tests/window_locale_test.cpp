#include "file_pin.h"
#include "formPersegi.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

// Under a comma locale the moment shows a comma, while the boxes and the file keep the point.
TEST(CommaLocale, OnlyTheMomentFollowsTheRegionalSeparator) {
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", "300,50,1000,450,2000\r\n400,25.5\r\n"));
    formPersegi window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Text7"))->text(),
              QStringLiteral("25.5"));
    const QString shown = window.findChild<QLabel*>(QStringLiteral("Label8"))->text();
    EXPECT_TRUE(shown.contains(QLatin1Char(',')) && !shown.contains(QLatin1Char('.')))
        << shown.toStdString();

    window.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("50.5"));
    EXPECT_EQ(fileBytes("default.txt"), "300,50.5,1000,450,2000\r\n400,25.5\r\n");
}

int main(int argc, char* argv[]) {
    // The regional settings are read once, when the application starts.
    qputenv("LC_ALL", "de_DE.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
