#include "check_summary.h"
#include "file_pin.h"
#include "formPersegi.h"
#include "scratch_directory.h"
#include "section_records.h"
#include "worked_examples.h"
#include "working_window.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

class WorkingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
        window = std::make_unique<formPersegi>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QLineEdit* box(int number) const {
        return window->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(number));
    }
    WorkingWindow* openWorking() {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(box(4), Qt::Key_R, Qt::ControlModifier);
        auto* working = window->findChild<WorkingWindow*>();
        EXPECT_NE(working, nullptr);
        if (working != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(working));
        }
        return working;
    }

    ScratchDirectory directory;
    std::unique_ptr<formPersegi> window;
};

QString moment(const char* whole, const char* decimals) {
    return QString::fromLatin1(whole) + QLocale::system().decimalPoint() +
           QString::fromLatin1(decimals);
}

TEST_F(WorkingWindowTest, CtrlROpensAWindowOfItsOwnThatFollowsEveryKeystroke) {
    const FilePin file("default.txt");
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    EXPECT_TRUE(working->isWindow());
    EXPECT_FALSE(working->isModal());
    EXPECT_FALSE(file.changed()) << "opening the working writes nothing";
    EXPECT_TRUE(working->sheetPlainText().contains(QStringLiteral("Mn = ") + moment("327", "45")));

    box(1)->setFocus();
    box(1)->end(false);
    QTest::keyClick(box(1), Qt::Key_Backspace);
    QTest::keyClick(box(1), Qt::Key_2);
    const QString text = working->sheetPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("b = 302 mm"))) << text.toStdString();
    EXPECT_EQ(working->findChild<SheetTextView*>()->text().toStdString() + "\n",
              text.toStdString());

    // Emptying b recalculates with zero, which gives no result.
    box(1)->clear();
    EXPECT_TRUE(working->sheetPlainText().contains(
        QStringLiteral("No result: step 2 divides by K, which is zero")));

    working->close();
    EXPECT_TRUE(window->isVisible()) << "closing the working closes nothing else";
}

TEST_F(WorkingWindowTest, CopyResultPutsOneLineOnTheClipboard) {
    QTest::keyClick(box(3), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Mn = ") + moment("327", "45") +
                  QStringLiteral(" kN-m, Under-Reinforced Section"));
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("Label8"))
                    ->toolTip()
                    .contains(QStringLiteral("Ctrl+R")));
}

// The tooltip that the label shows when the pointer rests on it, or empty where it shows none.
QString shownToolTip(QLabel& label) {
    const QPoint inside = label.rect().center();
    QHelpEvent rest(QEvent::ToolTip, inside, label.mapToGlobal(inside));
    QApplication::sendEvent(&label, &rest);
    const QString shown = QToolTip::text();
    QToolTip::hideText();
    return shown;
}

// As an assistive technology does when it starts and stops listening.
class ScreenReaderListening {
public:
    ScreenReaderListening() { QAccessible::setActive(true); }
    ~ScreenReaderListening() { QAccessible::setActive(false); }
    ScreenReaderListening(const ScreenReaderListening&) = delete;
    ScreenReaderListening& operator=(const ScreenReaderListening&) = delete;
};

const std::string kMomentHint = "Right click or Ctrl+R: Show working, how Mn came about\n";

// The summary with the system's decimal separator where it has a point; %1 stands for a full
// stop.
std::string summaryText(const char* summary) {
    QString text = QString::fromUtf8(summary);
    text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
    text.replace(QStringLiteral("%1"), QStringLiteral("."));
    return text.toStdString();
}

// Without opening the sheet: the moment's tooltip, after the hint, and its description give
// the check's moment and the ratio and the design strength with its class, after every
// recalculation; the name stays the moment.
TEST_F(WorkingWindowTest, TheMomentTellsTheCheckOnEveryRecalculation) {
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label8"));
    ASSERT_NE(label, nullptr);
    const ScreenReaderListening listening;
    const auto expect = [&](const char* summary) {
        const std::string text = summaryText(summary);
        EXPECT_EQ(label->accessibleDescription().toStdString(), text);
        EXPECT_EQ(shownToolTip(*label).toStdString(), kMomentHint + text);
    };
    expect("Check by strain compatibility: Mn check = 324.51 kN-m, Mn / Mn check = 1.0091%1 "
           "Design strength by ACI 318-19: φMn = 292.06 kN-m, tension-controlled%1");

    // Worked example 5, typed box by box: the design's moment well above the check's.
    const Values example{400, 60, 200, 450, 400, 240, 30};
    for (int number = 1; number <= 7; ++number) {
        box(number)->setText(QString::number(example[static_cast<std::size_t>(number - 1)]));
    }
    expect("Check by strain compatibility: Mn check = 45.06 kN-m, Mn / Mn check = 1.4154%1 "
           "Design strength by ACI 318-19: φMn = 40.56 kN-m, tension-controlled%1 "
           "Caution: the design's Mn is 41.5 % above strain compatibility; see the "
           "assumptions%1");
    EXPECT_EQ(label->accessibleName(),
              QStringLiteral("Nominal moment ") + moment("63", "78") + QStringLiteral(" kN-m"));

    box(2)->setText(QStringLiteral("450"));
    expect("Check by strain compatibility: it does not apply: d' is not at least 0 and less than "
           "d%1 Caution: this is not a real section; the design's Mn has no meaning%1");
    box(1)->setText(QStringLiteral("1e999"));
    expect("Check by strain compatibility: none without a result%1");
}

// With no assistive technology listening the tooltip is made only when it is shown: the one
// shown after a keystroke, and after the next, belongs to the boxes as they then stand.
TEST_F(WorkingWindowTest, TheToolTipShownAfterAKeystrokeBelongsToTheNewValues) {
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label8"));
    ASSERT_NE(label, nullptr);
    const auto summaryFor = [](const Values& values) {
        return kMomentHint + checkSummary(analysedSection(recordOf(values)), false,
                                          QLocale::system().decimalPoint().toStdString());
    };
    EXPECT_EQ(shownToolTip(*label).toStdString(), summaryFor({300, 50, 1000, 450, 2000, 400, 25}));

    box(1)->setFocus();
    box(1)->end(false);
    QTest::keyClick(box(1), Qt::Key_5);
    const std::string typed = summaryFor({3005, 50, 1000, 450, 2000, 400, 25});
    EXPECT_EQ(shownToolTip(*label).toStdString(), typed);
    EXPECT_EQ(shownToolTip(*label).toStdString(), typed) << "shown again, unchanged";

    QTest::keyClick(box(1), Qt::Key_Backspace);
    QTest::keyClick(box(1), Qt::Key_Backspace);
    EXPECT_EQ(shownToolTip(*label).toStdString(), summaryFor({30, 50, 1000, 450, 2000, 400, 25}));

    // A box that gives no result: the tooltip says so rather than keep the last check.
    box(1)->selectAll();
    QTest::keyClick(box(1), Qt::Key_Delete);
    EXPECT_EQ(shownToolTip(*label).toStdString(),
              kMomentHint + "Check by strain compatibility: it does not apply: b is not positive. "
                            "Caution: this is not a real section; the design's Mn has no meaning.");
}

// An assistive technology that starts to listen after the window has recalculated gets the
// description of the section as it stands at once, and each one after.
TEST_F(WorkingWindowTest, AScreenReaderThatStartsListeningIsGivenTheDescriptionAtOnce) {
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label8"));
    ASSERT_NE(label, nullptr);
    box(6)->setText(QStringLiteral("240"));
    const ScreenReaderListening listening;
    const std::string now =
        checkSummary(analysedSection(recordOf({300, 50, 1000, 450, 2000, 240, 25})), false,
                     QLocale::system().decimalPoint().toStdString());
    EXPECT_EQ(label->accessibleDescription().toStdString(), now);
    box(7)->setText(QStringLiteral("30"));
    EXPECT_EQ(label->accessibleDescription().toStdString(),
              checkSummary(analysedSection(recordOf({300, 50, 1000, 450, 2000, 240, 30})), false,
                           QLocale::system().decimalPoint().toStdString()));
}

TEST(CheckSummary, SaysWhereThereIsNoRatio) {
    // b zero: the design gives no result, and the check does not apply.
    EXPECT_EQ(
        checkSummary(analysedSection(recordOf({0, 50, 600, 500, 2000, 400, 25})), false, ","),
        "Check by strain compatibility: it does not apply: b is not positive. Caution: this is "
        "not a real section; the design's Mn has no meaning.");
    EXPECT_EQ(checkSummary(analysedSection(kWorkedExamples.at(0).section), false, ","),
              "Check by strain compatibility: Mn check = 361,22 kN-m, Mn / Mn check = 1,0060. "
              "Design strength by ACI 318-19: φMn = 325,10 kN-m, tension-controlled.");
}

// The demand typed in the working window gives the sheet its verdict; it is kept for the
// section's folder in the user's settings, and default.txt never holds it.
TEST_F(WorkingWindowTest, TheDemandGivesTheVerdictAndIsKeptForTheFolder) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    auto* demand = working->findChild<QLineEdit*>(QStringLiteral("demand"));
    ASSERT_NE(demand, nullptr);
    EXPECT_TRUE(demand->text().isEmpty());
    EXPECT_TRUE(working->sheetPlainText().contains(QStringLiteral("No demand Mu given")));
    const std::optional<std::string> saved = fileBytes("default.txt");

    // The example section: phi Mn = 292.06 kN-m, tension-controlled.
    demand->setText(QStringLiteral("250"));
    EXPECT_TRUE(working->sheetPlainText().contains(QStringLiteral(": OK")))
        << working->sheetPlainText().toStdString();
    demand->setText(QStringLiteral("300"));
    EXPECT_TRUE(working->sheetPlainText().contains(QStringLiteral("NOT OK")));
    auto* status = working->findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    // Typed the regional way, it is not read, and the window says so.
    demand->setText(QStringLiteral("300,5"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Mu not read")));
    EXPECT_TRUE(working->sheetPlainText().contains(QStringLiteral("No demand Mu given")));
    demand->setText(QStringLiteral("300"));
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(fileBytes("default.txt"), saved) << "the demand is not the section's";

    // The program started again, in this folder and in another.
    const auto demandAfterARestart = [this] {
        window = std::make_unique<formPersegi>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        WorkingWindow* reopened = openWorking();
        return reopened != nullptr
                   ? reopened->findChild<QLineEdit*>(QStringLiteral("demand"))->text()
                   : QStringLiteral("no working window");
    };
    EXPECT_EQ(demandAfterARestart(), QStringLiteral("300")) << "kept for the folder";
    const ScratchDirectory elsewhere;
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    EXPECT_EQ(demandAfterARestart(), QString()) << "another folder, another section";
    window.reset();
}

TEST_F(WorkingWindowTest, MenusOfferTheEntries) {
    QStringList windowEntries;
    for (const QAction* action : window->actions()) {
        windowEntries.append(action->text());
    }
    EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(windowEntries,
              (QStringList{QStringLiteral("Show working"), QStringLiteral("Copy result")}));

    // The menu key on a box: its own edit menu, with the two entries added.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4),
                          box(1)->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(box(1), &key);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries.append(action->text());
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("Show working")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Copy result")));
    EXPECT_GT(entries.size(), 4) << "the box's own entries stay";
    menu->close();

    // The result labels can be selected, which would bring the toolkit's menu of the selection
    // alone, and run it modally: the entries are read from whichever menu comes up.
    for (const char* name : {"Label8", "Label9"}) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        QStringList labelEntries;
        QTimer::singleShot(0, [&labelEntries] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* action : popup->actions()) {
                    labelEntries.append(action->text());
                }
                popup->close();
            }
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4),
                                label->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(label, &click);
        QApplication::processEvents();
        EXPECT_TRUE(labelEntries.contains(QStringLiteral("Show working"))) << name;
        EXPECT_TRUE(labelEntries.contains(QStringLiteral("Copy"))) << name;
    }
}

TEST_F(WorkingWindowTest, CopiesAndSavesTheWholeSheet) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    working->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(working));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(working->focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), working->sheetPlainText());
    QGuiApplication::clipboard()->clear();
    working->findChild<QPushButton*>(QStringLiteral("copySheet"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), working->sheetPlainText());

    const FilePin file("default.txt");
    EXPECT_EQ(working->savePdf(QStringLiteral("sheet.pdf")), std::nullopt);
    EXPECT_EQ(fileBytes("sheet.pdf").value_or("").substr(0, 5), "%PDF-");
    const auto refused = working->savePdf(QStringLiteral("default.txt"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->startsWith(QStringLiteral("Cannot write "))) << refused->toStdString();
    EXPECT_FALSE(file.changed());
    EXPECT_FALSE(working->findChild<DiagramView*>()->accessibleDescription().isEmpty());
}

Sheet sheetOfLines(const std::vector<std::string>& lines) {
    Sheet sheet{"rcbeam 1.0, 2026-01-01, /tmp/default.txt", ".", {}, {}};
    SheetSection section;
    section.title = "Working";
    for (const std::string& line : lines) {
        section.lines.push_back({LineRole::Step, line}); // not indented
    }
    sheet.sections = {{"Calculation sheet", {}, false, {}}, section};
    return sheet;
}

// A keystroke replaces only the blocks of the lines that differ; a branch that adds or drops
// lines in the middle leaves the lines after it as they were.
TEST(SheetTextViewTest, ReplacesOnlyTheLinesThatDiffer) {
    SheetTextView view;
    view.resize(400, 300);
    view.showSheet(sheetOfLines({"a = 1", "b = 2", "c = 3", "d = 4"}));
    // The blocks that the last update changed.
    int revision = view.document()->revision();
    const auto changedBlocks = [&] {
        std::vector<int> changed;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            if (block.revision() > revision) {
                changed.push_back(block.blockNumber());
            }
        }
        revision = view.document()->revision();
        return changed;
    };
    // The header, a blank, the first title, a blank, the second, then the lines from block 5.
    view.showSheet(sheetOfLines({"a = 1", "b = 20", "c = 3", "d = 4"}));
    EXPECT_EQ(changedBlocks(), std::vector<int>{6});
    EXPECT_EQ(view.text().split(QLatin1Char('\n')).mid(5),
              (QStringList{"a = 1", "b = 20", "c = 3", "d = 4"}));

    view.showSheet(sheetOfLines({"a = 1", "b = 20", "x = 9", "y = 8", "c = 3", "d = 4"}));
    EXPECT_EQ(changedBlocks(), (std::vector<int>{7, 8}));
    EXPECT_EQ(view.text().split(QLatin1Char('\n')).mid(5),
              (QStringList{"a = 1", "b = 20", "x = 9", "y = 8", "c = 3", "d = 4"}));

    // A line added near the start leaves the lines after it as they are, but for one that did
    // change.
    view.showSheet(sheetOfLines({"a = 1", "q = 5", "b = 20", "x = 9", "y = 8", "c = 3", "d = 44"}));
    EXPECT_EQ(changedBlocks(), (std::vector<int>{6, 11}));
    view.showSheet(sheetOfLines({"a = 1", "b = 2", "x = 9", "c = 3", "d = 44"}));
    changedBlocks();
    EXPECT_EQ(view.text().split(QLatin1Char('\n')).mid(5),
              (QStringList{"a = 1", "b = 2", "x = 9", "c = 3", "d = 44"}));

    view.showSheet(sheetOfLines({"a = 1", "d = 4"}));
    changedBlocks();
    EXPECT_EQ(view.text().split(QLatin1Char('\n')).mid(5), (QStringList{"a = 1", "d = 4"}));
    view.showSheet(sheetOfLines({"a = 1", "d = 4"}));
    EXPECT_TRUE(changedBlocks().empty()) << "the same sheet changes nothing";
    EXPECT_EQ(view.text().count(QLatin1Char('\n')), 6) << "the blocks left over are not shown";
}

// What the view shows on the screen after its last edit is what it paints afresh: the rows that
// an edit only moved are moved, the others painted again, nothing left of the rows before.
::testing::AssertionResult showsWhatItPaintsAfresh(SheetTextView& view) {
    QApplication::processEvents();
    QWidget& viewport = *view.viewport();
    const QPoint at = viewport.mapTo(viewport.window(), QPoint());
    const QImage shown = viewport.screen()
                             ->grabWindow(viewport.window()->winId(), at.x(), at.y(),
                                          viewport.width(), viewport.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size()) {
        return ::testing::AssertionFailure() << "the screen gave no picture of the view";
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                return ::testing::AssertionFailure()
                       << "the screen differs at (" << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A table of edits: rows changed, added and dropped above, in and below the view, a row that
// wraps onto more lines or fewer, a look that changes, with the view at the top and scrolled,
// and with a selection over the rows that move.
TEST(SheetTextViewTest, MovesWhatStaysAndPaintsWhatChanged) {
    // Beside a box that has the focus, as the view stands while the section is typed.
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* typing = new QLineEdit(&frame);
    auto* sheet = new SheetTextView(&frame);
    layout->addWidget(typing);
    layout->addWidget(sheet);
    frame.resize(320, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    typing->setFocus();
    // Rows of their own text, made by append (a concatenation of temporaries misleads g++ 12's
    // warning on overlapping copies).
    const auto row = [](char name, int i, int value) {
        std::string text(1, name);
        text.append(std::to_string(i)).append(" = ").append(std::to_string(value));
        return text;
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        lines.push_back(row('x', i, i * 7));
    }
    sheet->showSheet(sheetOfLines(lines));
    ASSERT_TRUE(showsWhatItPaintsAfresh(*sheet));
    const std::string wide =
        "w = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18";
    struct Edit {
        const char* what;
        std::function<void(std::vector<std::string>&)> change;
    };
    const std::vector<Edit> edits{
        {"a row changed", [](auto& rows) { rows[3] = "x3 = 22"; }},
        {"two rows added in view",
         [](auto& rows) {
             rows.insert(rows.begin() + 4, {"n1 = 1", "n2 = 2"});
         }},
        {"rows dropped in view",
         [](auto& rows) { rows.erase(rows.begin() + 2, rows.begin() + 5); }},
        {"added and dropped",
         [](auto& rows) {
             rows.erase(rows.begin() + 1);
             rows.insert(rows.begin() + 6, "m = 3");
             rows[9] = "x9 = 1";
         }},
        {"a row added at two places",
         [](auto& rows) {
             rows.insert(rows.begin() + 8, "p2 = 2");
             rows.insert(rows.begin() + 3, "p1 = 1");
         }},
        {"a row dropped at two places",
         [](auto& rows) {
             rows.erase(rows.begin() + 9);
             rows.erase(rows.begin() + 3);
         }},
        {"a row that wraps", [&wide](auto& rows) { rows[2] = wide; }},
        {"it wraps no more", [](auto& rows) { rows[2] = "x2 = 14"; }},
        {"below the view only", [](auto& rows) { rows[35] = "x35 = 0"; }},
        {"the last rows dropped", [](auto& rows) { rows.resize(rows.size() - 6); }},
        {"rows back at the end",
         [&row](auto& rows) {
             for (int i = 0; i < 8; ++i) {
                 rows.push_back(row('z', i, 1));
             }
         }},
    };
    for (const char* view : {"at the top", "scrolled", "scrolled, with a selection"}) {
        const std::string_view how = view;
        for (const Edit& edit : edits) {
            if (how != "at the top") {
                sheet->verticalScrollBar()->setValue(6);
            }
            if (how == "scrolled, with a selection") {
                QTextCursor selection(sheet->document()->findBlockByNumber(9));
                selection.setPosition(sheet->document()->findBlockByNumber(14).position() + 2,
                                      QTextCursor::KeepAnchor);
                sheet->setTextCursor(selection);
            }
            ASSERT_TRUE(showsWhatItPaintsAfresh(*sheet));
            edit.change(lines);
            sheet->showSheet(sheetOfLines(lines));
            EXPECT_TRUE(showsWhatItPaintsAfresh(*sheet)) << edit.what << ", " << how;
        }
    }
}

// Keystrokes that take the analysis down another branch and back leave the view line for line
// the sheet, each line in its own look, the spare blocks at the end empty.
TEST_F(WorkingWindowTest, TheViewFollowsEachBranchLineForLine) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    auto* view = working->findChild<SheetTextView*>();
    ASSERT_NE(view, nullptr);
    box(1)->setFocus();
    box(1)->end(false);
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_Backspace, Qt::Key_1, Qt::Key_Backspace}) {
        QTest::keyClick(box(1), key);
        const QString sheet = working->sheetPlainText();
        EXPECT_EQ(view->text().toStdString() + "\n", sheet.toStdString());
        const QStringList lines = sheet.split(QLatin1Char('\n'));
        int number = 0;
        int steps = 0;
        for (QTextBlock block = view->document()->begin(); block.isValid();
             block = block.next(), ++number) {
            if (number + 1 >= lines.size()) {
                EXPECT_TRUE(block.text().isEmpty()) << "a spare block shows nothing";
                continue;
            }
            const QString& line = lines[number];
            const bool step = line.startsWith(QStringLiteral("Step ")) ||
                              line.startsWith(QStringLiteral("  Step "));
            steps += step ? 1 : 0;
            if (step || line.contains(QStringLiteral("      = "))) {
                EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(),
                          step ? QFont::Bold : QFont::Normal)
                    << line.toStdString();
            }
        }
        EXPECT_GT(steps, 3);
    }
}

// The sheet has the PDF's headings and emphasis: the titles in bold and larger, the steps in
// bold, the numbers indented.
TEST_F(WorkingWindowTest, TheSheetHasItsHeadingsAndEmphasis) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    auto* view = working->findChild<SheetTextView*>();
    ASSERT_NE(view, nullptr);
    bool sawStep = false;
    bool sawNumbers = false;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QTextCharFormat format = block.begin().fragment().charFormat();
        if (block.text() == QStringLiteral("Inputs")) {
            EXPECT_EQ(format.fontWeight(), QFont::Bold);
            EXPECT_GT(format.property(QTextFormat::FontSizeAdjustment).toInt(), 0);
        } else if (block.text().startsWith(QStringLiteral("Step 1:"))) {
            sawStep = true;
            EXPECT_EQ(format.fontWeight(), QFont::Bold);
        } else if (block.text().startsWith(QStringLiteral("      ")) && !sawNumbers) {
            sawNumbers = true; // the numbers put in, indented as in the plain text
            EXPECT_NE(format.fontWeight(), QFont::Bold);
        }
    }
    EXPECT_TRUE(sawStep);
    EXPECT_TRUE(sawNumbers);
}

// The text wraps to the window's width, never scrolls sideways, and answers the keys of a text:
// Home and End on a line, Ctrl+Home and Ctrl+End over the sheet, Shift to select, Ctrl+C to copy
// the selection.
TEST_F(WorkingWindowTest, TheSheetWrapsAndAnswersTheKeysOfAText) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    auto* view = working->findChild<SheetTextView*>();
    ASSERT_NE(view, nullptr);
    working->resize(working->minimumSizeHint());
    QApplication::processEvents();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view->document()->size().width(), view->viewport()->width() + 1);
    int wrapped = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        wrapped += block.layout()->lineCount() > 1 ? 1 : 0;
    }
    EXPECT_GT(wrapped, 0) << "at the least width some line wraps";

    working->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(working));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);
    // Scrolled to the end: the last line in view, at most a part of a line short of the end.
    EXPECT_GE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum() - 1);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->cursorRect()));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->textCursor().position(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);

    // End and Home keep to the line as shown, on a line that wraps at this width.
    QTextBlock wraps = view->document()->firstBlock();
    while (wraps.isValid() && wraps.layout()->lineCount() < 2) {
        wraps = wraps.next();
    }
    ASSERT_TRUE(wraps.isValid());
    QTextCursor there(wraps);
    view->setTextCursor(there);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->textCursor().position(),
              wraps.position() + wraps.layout()->lineAt(0).textLength() - 1);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->textCursor().position(), wraps.position());
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);

    // The header selected with the keyboard and copied, as plain text.
    while (view->textCursor().blockNumber() == 0) {
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    }
    QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              view->document()->firstBlock().text() + QLatin1Char('\n'));
    auto* status = working->findChild<QLabel*>(QStringLiteral("status"));
    EXPECT_EQ(status->text(), QStringLiteral("Selection copied"));
}

// What a screen reader is given: the windows as frames named by their titles, the sheet as a
// read-only text that it reads line by line, the drawing as a named graphic.
TEST_F(WorkingWindowTest, ScreenReadersGetFramesTextAndAGraphic) {
    const ScreenReaderListening listening;
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    for (QWidget* frame : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(working)}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(frame);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Window);
        EXPECT_EQ(face->text(QAccessible::Name), frame->windowTitle());
    }
    QAccessibleInterface* sheet =
        QAccessible::queryAccessibleInterface(working->findChild<SheetTextView*>());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->role(), QAccessible::EditableText);
    EXPECT_TRUE(sheet->state().readOnly);
    EXPECT_TRUE(sheet->state().multiLine);
    EXPECT_TRUE(sheet->text(QAccessible::Description).isEmpty()) << "the text, not a description";
    QAccessibleTextInterface* text = sheet->textInterface();
    ASSERT_NE(text, nullptr);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed(),
              working->findChild<SheetTextView*>()->document()->firstBlock().text());
    EXPECT_TRUE(text->text(0, text->characterCount()).contains(QStringLiteral("Mn = ")));

    QAccessibleInterface* drawing =
        QAccessible::queryAccessibleInterface(working->findChild<DiagramView*>());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->role(), QAccessible::Graphic);
    EXPECT_EQ(drawing->text(QAccessible::Name), QStringLiteral("Diagram of the section's forces"));
}

// What the status says of an action goes once the section changes or the window opens again;
// a keystroke that leaves the section as it was keeps it.
TEST_F(WorkingWindowTest, TheStatusGoesWithTheSectionAndTheOpening) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    auto* status = working->findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    working->copySheet();
    EXPECT_EQ(status->text(), QStringLiteral("Sheet copied"));
    box(1)->setFocus();
    box(1)->end(false);
    QTest::keyClick(box(1), Qt::Key_X);
    EXPECT_EQ(status->text(), QStringLiteral("Sheet copied")) << "300x is still 300";
    QTest::keyClick(box(1), Qt::Key_Backspace);
    QTest::keyClick(box(1), Qt::Key_Backspace);
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();

    EXPECT_EQ(working->savePdf(QStringLiteral("sheet.pdf")), std::nullopt);
    EXPECT_EQ(status->text(), QStringLiteral("Saved sheet.pdf"));
    working->close();
    EXPECT_EQ(openWorking(), working);
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();

    // What the status says of an unread Mu stays for as long as the box holds it.
    auto* demand = working->findChild<QLineEdit*>(QStringLiteral("demand"));
    demand->setText(QStringLiteral("38,5"));
    working->close();
    EXPECT_EQ(openWorking(), working);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Mu not read")));
    demand->clear();
}

// The title block's fields go into every sheet the window shows, copies and saves, and are kept
// for the section's folder in the user's settings, never in default.txt; an empty date is today.
TEST_F(WorkingWindowTest, TheTitleBlockFieldsFillTheSheetAndAreKept) {
    const FilePin file("default.txt");
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    const auto field = [&](const char* name) {
        return working->findChild<QLineEdit*>(QStringLiteral("title_") + QLatin1String(name));
    };
    for (const char* name : {"project", "member", "designedBy", "checkedBy", "revision", "date"}) {
        ASSERT_NE(field(name), nullptr) << name;
        EXPECT_TRUE(field(name)->text().isEmpty()) << name;
        EXPECT_FALSE(field(name)->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(field("date")->placeholderText(), QDate::currentDate().toString(Qt::ISODate));
    field("project")->setText(QStringLiteral("Gedung A"));
    field("member")->setText(QStringLiteral("B12"));
    field("designedBy")->setText(QStringLiteral("RS"));
    field("checkedBy")->setText(QStringLiteral("AW"));
    field("revision")->setText(QStringLiteral("2"));
    EXPECT_EQ(working->shownTitle().project, "Gedung A");
    EXPECT_EQ(working->shownTitle().member, "B12");
    EXPECT_EQ(working->shownTitle().designedBy, "RS");
    EXPECT_EQ(working->shownTitle().checkedBy, "AW");
    EXPECT_EQ(working->shownTitle().revision, "2");
    EXPECT_EQ(working->shownTitle().date, QDate::currentDate().toString(Qt::ISODate).toStdString());
    field("date")->setText(QStringLiteral("2026-03-01"));
    EXPECT_EQ(working->shownTitle().date, "2026-03-01");
    EXPECT_EQ(working->savePdf(QStringLiteral("sheet.pdf")), std::nullopt);
    EXPECT_FALSE(file.changed()) << "the title block is not the section's";

    window = std::make_unique<formPersegi>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    working = openWorking();
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(field("member")->text(), QStringLiteral("B12")) << "kept for the folder";
    EXPECT_EQ(working->shownTitle().date, "2026-03-01");
    for (const char* name : {"project", "member", "designedBy", "checkedBy", "revision", "date"}) {
        field(name)->clear();
    }
}

// With no printer installed the toolkit's dialog offers "Print to File"; the status then says
// where the file went. A print to default.txt is refused and leaves it as it was.
TEST_F(WorkingWindowTest, PrintingToAFileSaysWhereItWent) {
    WorkingWindow* working = openWorking();
    ASSERT_NE(working, nullptr);
    auto* status = working->findChild<QLabel*>(QStringLiteral("status"));
    const auto printTo = [&](const QString& name) {
        working->askToPrint();
        const QList<QPrintDialog*> dialogs = working->findChildren<QPrintDialog*>();
        QPrintDialog* dialog = dialogs.isEmpty() ? nullptr : dialogs.last(); // the one opened
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) {
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        printers->setCurrentIndex(printers->count() - 1); // the last entry prints to a file
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))
            ->setText(QDir::current().absoluteFilePath(name));
        dialog->accept();
        QApplication::processEvents();
    };
    printTo(QStringLiteral("printed.pdf"));
    const QString path = QDir::toNativeSeparators(QDir::current().absoluteFilePath("printed.pdf"));
    EXPECT_EQ(status->text(), QStringLiteral("Printed to ") + path);
    EXPECT_EQ(fileBytes("printed.pdf").value_or("").substr(0, 5), "%PDF-");

    const FilePin file("default.txt");
    printTo(QStringLiteral("default.txt"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Not printed: ")))
        << status->text().toStdString();
    EXPECT_FALSE(file.changed());
}

} // namespace
