#include "file_pin.h"
#include "formPersegi.h"
#include "private_folders.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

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

// Under a decimal comma, "2.000" is likely meant as two thousand; the box reads it as 2 and
// says so, as it does of the comma typed the regional way. A cautions' own numbers take the
// comma, as the moment does.
TEST(CommaLocale, TheBoxesTellWhatTheyReadOfRegionalHabits) {
    ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    formPersegi window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto shownMark = [](const QLineEdit* box) {
        const QList<QAction*> actions = box->actions();
        return std::any_of(actions.begin(), actions.end(),
                           [](const QAction* action) { return action->isVisible(); });
    };
    struct Case {
        int box;
        const char* text;
        const char* told; // nullptr: no mark
    };
    const Case cases[] = {
        {5, "2.000",
         "Read as 2: in a box the point is always the decimal separator, never a thousands "
         "separator. For 2000, type 2000."},
        {7, "27,5",
         "Read as 27: the text after \"27\" is not part of the number. Use a point as the "
         "decimal separator."},
        {5, "2000", nullptr},
        {7, "27.5", nullptr},
        {1, "0.125", nullptr},
        {1, "1.500",
         "Read as 1.5: in a box the point is always the decimal separator, never a "
         "thousands separator. For 1500, type 1500."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(c.box));
        box->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(shownMark(box), c.told != nullptr);
        EXPECT_EQ(box->toolTip(), c.told != nullptr ? QString::fromUtf8(c.told) : QString());
    }
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("300"));
    window.findChild<QLineEdit*>(QStringLiteral("Text5"))->setText(QStringLiteral("200"));
    const auto* strip = window.findChild<QLabel*>(QStringLiteral("cautions"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->text().startsWith(
        QStringLiteral("Caution: As (200 mm2) is below As,min = 472,50 mm2")))
        << strip->text().toStdString();
}

int main(int argc, char* argv[]) {
    // The regional settings are read once, when the application starts.
    qputenv("LC_ALL", "de_DE.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    usePrivateUserFolders();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
