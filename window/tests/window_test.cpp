/*
 * Drives the real Qt window through its child widgets, found by object name, and checks its texts,
 * layout, focus, painting and accessibility against the bytes of default.txt in the working
 * directory. The fixture starts the window in a scratch directory; a test then types or sets text
 * in a box, which makes the window recalculate, show a moment and a condition, and save when there
 * is a result. A FilePin taken just before an action tells whether the file was rewritten, even
 * with the same bytes, so it has to be made after the start-up save. The working directory is the
 * state shared by test and window: default.txt must be in place before a start that is to read it.
 * Tables of rows feed the parameterised tests, where a null entry means that nothing is shown,
 * marked or saved.
 */
#include "conversions.h"
#include "file_pin.h"
#include "formPersegi.h"
#include "parameter_file.h"
#include "platform.h"
#include "scratch_directory.h"
#include "section.h"
#include "section_records.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The expected wordings are spelled out here and not taken from the program, so a change of
// wording in the window fails the comparisons below until it is repeated here.
const QString kCaption = QStringLiteral("Double Reinforced Section (parametric programming)");
const QString kNoMoment = QStringLiteral("--.--");
const QString kZeroDivisor = QStringLiteral("No result: b and fc must not be zero");
const QString kNoResult = QStringLiteral("No result for these values");
const QString kUnreadFile = QStringLiteral("Could not read default.txt");

// The length goes along with the pointer because a string_view need not end in a null character.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// The words come from conditionText, so the tests check which condition is shown and leave its
// wording to that function.
QString text(Condition condition) {
    return text(conditionText(condition));
}

// A moment as the window must show it, with the decimal separator of the user's settings.
QString moment(const char* integerPart, const char* decimals) {
    // moment("327", "45") gives "327.45" where the system's decimal separator is a point and
    // "327,45" where it is a comma. Whole part and decimals come apart so that no separator is
    // fixed in the expectations.
    return QString::fromLatin1(integerPart) + QLocale::system().decimalPoint() +
           QString::fromLatin1(decimals);
}

// Each test starts the real window in a fresh working directory of its own.
class WindowTest : public ::testing::Test {
protected:
    // May be called again within a test. The new window is built before the assignment destroys
    // the old one, so for a moment both exist. A failed ASSERT in here ends this helper and not
    // the test that called it.
    void start() {
        window = std::make_unique<formPersegi>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Writes the file first, because the window reads default.txt while it starts. The window then
    // saves once on its own, so a FilePin meant to see later saves is taken after this call.
    void start(const std::string& file) {
        ASSERT_TRUE(writeBytes("default.txt", file));
        start();
    }

    // Searches the whole tree below the window. A missing or wrongly typed control records a
    // failure but does not stop the test, and the caller gets null; tests that use the result for
    // many checks assert on it first.
    template <class Widget>
    Widget* control(const QString& name) const {
        auto* widget = window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // Numbers run from 1 to 7 in the order of the file's fields: b, d', A's, d and As on the first
    // line, fy and fc on the second.
    QLineEdit* box(int number) const {
        return control<QLineEdit>(QStringLiteral("Text%1").arg(number));
    }
    QString shownMoment() const { return control<QLabel>(QStringLiteral("Label8"))->text(); }
    QString shownCondition() const { return control<QLabel>(QStringLiteral("Label9"))->text(); }

    // The text of the notice inside the window, when it shows. No message ever takes a window
    // of its own: one that took the focus would take the keys being typed.
    std::optional<QString> notice() const {
        // Checked on every call, so a test that merely asks for the notice also fails when a
        // message box has been opened.
        EXPECT_TRUE(window->findChildren<QMessageBox*>().empty());
        const auto* shown = window->findChild<QWidget*>(QStringLiteral("notice"));
        // A notice that was never made and one that is hidden count alike as no notice.
        // isVisible() is also false while the window itself is hidden, so the answer means
        // something only for a shown window.
        if (shown == nullptr || !shown->isVisible()) {
            return std::nullopt;
        }
        return shown->findChild<QLabel*>()->text();
    }
    // Needs a notice to be there: the lookups are not checked for null, so call it only after
    // notice() has returned a text. It presses the first button found inside the notice.
    void closeNotice() const {
        window->findChild<QWidget*>(QStringLiteral("notice"))->findChild<QPushButton*>()->click();
    }
    // The exact bytes, line ends included. Where no file stands, or a directory stands in its
    // place, the tests expect nullopt, which StartUpProblemTest compares directly with its row's
    // missing file.
    static std::optional<std::string> savedFile() { return fileBytes("default.txt"); }

    // Declared before the window, so it is destroyed after it: members go in reverse order. The
    // window still syncs its directory while it is being destroyed, and must find it there.
    ScratchDirectory directory;
    std::unique_ptr<formPersegi> window;
};

// ---- Layout ---------------------------------------------------------------------------------

struct Control {
    const char* name;
    // Compared with the meta-object's class name, which is exact: a derived class that declares
    // Q_OBJECT would not pass for its base.
    const char* kind;
    const char* parent;
    // Relative to the parent named above, as QWidget::geometry() gives it. Text1 at 80,21 inside
    // Frame1 at 238,7 therefore stands at 318,28 in the window.
    QRect geometry;
    const char* caption;        // frame title or label text; nullptr where the program writes it
    const char* accessibleName; // nullptr where none is required
};

// Captions of Label1 to Label7 and the names of the boxes come from kExchangeOrder, below; the
// result labels' names change with every result.
const std::array<Control, 19> kControls{{
    {"Frame1", "QGroupBox", "formPersegi", {238, 7, 180, 156}, "Section", nullptr},
    {"Frame2", "QGroupBox", "formPersegi", {238, 168, 180, 64}, "Material", nullptr},
    {"Frame3", "QGroupBox", "formPersegi", {238, 238, 180, 85}, "Momen Nominal (kN-m)", nullptr},
    {"Label1", "QLabel", "Frame1", {36, 23, 49, 17}, nullptr, nullptr},
    {"Text1", "QLineEdit", "Frame1", {80, 21, 89, 19}, nullptr, nullptr},
    {"Label2", "QLabel", "Frame1", {36, 50, 49, 17}, nullptr, nullptr},
    {"Text2", "QLineEdit", "Frame1", {80, 46, 89, 19}, nullptr, nullptr},
    {"Label3", "QLabel", "Frame1", {28, 71, 57, 17}, nullptr, nullptr},
    {"Text3", "QLineEdit", "Frame1", {80, 71, 89, 19}, nullptr, nullptr},
    {"Label4", "QLabel", "Frame1", {35, 96, 50, 15}, nullptr, nullptr},
    {"Text4", "QLineEdit", "Frame1", {80, 96, 89, 19}, nullptr, nullptr},
    {"Label5", "QLabel", "Frame1", {21, 121, 50, 22}, nullptr, nullptr},
    {"Text5", "QLineEdit", "Frame1", {80, 121, 89, 19}, nullptr, nullptr},
    {"Label6", "QLabel", "Frame2", {30, 21, 43, 16}, nullptr, nullptr},
    {"Text6", "QLineEdit", "Frame2", {80, 18, 89, 19}, nullptr, nullptr},
    {"Label7", "QLabel", "Frame2", {30, 42, 40, 13}, nullptr, nullptr},
    {"Text7", "QLineEdit", "Frame2", {80, 38, 89, 19}, nullptr, nullptr},
    {"Label8", "QLabel", "Frame3", {14, 21, 155, 36}, nullptr, nullptr},
    {"Label9", "QLabel", "Frame3", {14, 63, 155, 15}, nullptr, nullptr},
}};

TEST_F(WindowTest, ControlsStandWhereTheFormPutsThem) {
    start(kExampleFile);
    EXPECT_EQ(window->objectName(), QStringLiteral("formPersegi"));
    EXPECT_EQ(window->windowTitle(), kCaption);
    // geometry() leaves out the title bar and borders a window manager adds, so this is the place
    // and size of the client area.
    EXPECT_EQ(window->geometry(), QRect(233, 175, 427, 328));
    for (const Control& expected : kControls) {
        SCOPED_TRACE(expected.name);
        auto* widget = control<QWidget>(QString::fromLatin1(expected.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), expected.kind);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(expected.parent));
        EXPECT_EQ(widget->geometry(), expected.geometry);
        if (expected.accessibleName != nullptr) {
            EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(expected.accessibleName));
        }
        // The casts sort out which further checks apply: a frame is asked for its title, a label
        // for its text format, and a line edit passes through both untouched.
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(frame->title(), QString::fromUtf8(expected.caption));
            EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
            // Rows without a caption are labels whose text comes from elsewhere; Label1 to Label7
            // are compared in the next test, Label8 and Label9 in the tests of the results.
            if (expected.caption != nullptr) {
                EXPECT_EQ(label->text(), QString::fromUtf8(expected.caption));
            }
        }
    }

    auto* result = control<QLabel>(QStringLiteral("Label8"));
    EXPECT_EQ(result->frameShape(), QFrame::Box);
    EXPECT_EQ(result->frameShadow(), QFrame::Plain);
    EXPECT_EQ(result->lineWidth(), 1);
    EXPECT_TRUE(result->alignment() & Qt::AlignHCenter);
    // QFont holds what was asked for and QFontInfo what the system found for it. The size and
    // weight are checked on the request, the family and boldness on the font really used, since a
    // missing family is silently replaced.
    const QFont font = result->font();
    EXPECT_EQ(font.pointSizeF(), 14.25);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
    // Any of these families will do, as the installed fonts differ from one machine to the next.
    const QStringList heavySansSerif{"Arial Black", "Noto Sans Black", "DejaVu Sans", "Noto Sans"};
    EXPECT_TRUE(heavySansSerif.contains(QFontInfo(font).family()))
        << QFontInfo(font).family().toStdString();
    EXPECT_TRUE(QFontInfo(font).bold());
}

TEST_F(WindowTest, CaptionsAndBoxNamesAreTheExchangeOrdersLabels) {
    start(kExampleFile);
    // Entry i of the exchange order belongs to Label(i+1) and Text(i+1): entry 0 is the caption
    // beside Text1 and the accessible name of Text1. Reordering the table without renumbering the
    // controls fails here.
    for (std::size_t i = 0; i < kExchangeOrder.size(); ++i) {
        const QString label = text(kExchangeOrder[i].label);
        SCOPED_TRACE(label.toStdString());
        auto* caption = control<QLabel>(QStringLiteral("Label%1").arg(i + 1));
        EXPECT_EQ(caption->text(), label);
        EXPECT_EQ(caption->frameShape(), QFrame::NoFrame);
        EXPECT_TRUE(caption->alignment() & Qt::AlignLeft);
        EXPECT_EQ(box(static_cast<int>(i) + 1)->accessibleName(), label);
    }
}

TEST_F(WindowTest, EveryCaptionShowsWholeBesideItsBox) {
    start(kExampleFile);
    for (int number = 1; number <= 7; ++number) {
        auto* caption = control<QLabel>(QStringLiteral("Label%1").arg(number));
        // right() is the last pixel inside the label, hence the 1. Label4 spans 35 to 85 but Text4
        // begins at 80, so its text must end by 80 and has 45 pixels. Label5 ends at 71, before
        // its box, so there the label's own width is the limit.
        const int uncovered = std::min(caption->geometry().right() + 1, box(number)->x());
        EXPECT_LE(caption->x() + QFontMetrics(caption->font()).horizontalAdvance(caption->text()),
                  uncovered)
            << caption->text().toStdString();
    }
}

TEST_F(WindowTest, EveryConditionAndNoticeFitsWholeInTheResultFrame) {
    start(kExampleFile);
    auto* condition = control<QLabel>(QStringLiteral("Label9"));
    auto* frame = control<QGroupBox>(QStringLiteral("Frame3"));
    // The label's geometry and the frame's contents rectangle are both in the frame's coordinates,
    // so they compare without mapping.
    EXPECT_TRUE(frame->contentsRect().contains(condition->geometry()));

    // Messages of the kinds Label9 shows. A new or longer message belongs in this list, or nothing
    // here proves that it fits.
    const QStringList texts{text(Condition::UnderReinforced),
                            text(Condition::OverReinforced),
                            text(Condition::BothYielding),
                            text(Condition::OneYields),
                            kZeroDivisor,
                            kNoResult,
                            kUnreadFile,
                            "No section yet: type one",
                            "b (mm): value out of range",
                            "d' (mm): value out of range",
                            "A's (mm2): value out of range",
                            "d (mm): value out of range",
                            "As (mm2): value out of range",
                            "fy (MPa): value out of range",
                            "fc (MPa): value out of range",
                            "No result: b (mm) is not a number",
                            "No result: fc (MPa) is not a number"};
    const QRect room = condition->contentsRect();
    // The same alignment and wrapping as the label uses, so that the text is measured as it will
    // be laid out.
    const int flags =
        static_cast<int>(condition->alignment()) | (condition->wordWrap() ? Qt::TextWordWrap : 0);
    const QFontMetrics metrics(condition->font());
    for (const QString& shown : texts) {
        // The bounding rectangle may come out larger than the room it was given. That is how a
        // text that needs one line too many is found: it is then no longer contained.
        EXPECT_TRUE(room.contains(metrics.boundingRect(room, flags, shown))) << shown.toStdString();
    }
    // Small enough to fit, large enough to read.
    EXPECT_GE(QFontInfo(condition->font()).pointSizeF(), 6.0);
}

TEST_F(WindowTest, DrawingAndControlsStayPutOnTheBackColourWhenResized) {
    start(kExampleFile);
    // The expected colour is read from the window's own palette, so the test follows the colours
    // in use and names none.
    const QColor back = window->palette().color(QPalette::HighlightedText);
    EXPECT_EQ(window->palette().color(QPalette::Window), back);
    EXPECT_TRUE(window->autoFillBackground());

    // Larger than the starting 427 by 328 in both directions, so a layout or drawing that scaled
    // with the window would move the pixels and controls checked below.
    window->resize(600, 450);
    const QImage image = window->grab().toImage();
    // Frame1 and its neighbours begin at x = 238, so x = 237 is the last column before them. Image
    // pixels equal window positions only at a device pixel ratio of 1.
    EXPECT_EQ(image.pixelColor(237, 150), back) << "strip between the drawing and the frames";
    EXPECT_EQ(image.pixelColor(550, 400), back) << "area the resize added";
    // qGray runs from 0 for black to 255 for white. Below 64 means a dark line and above 191 a
    // light ground, with margins that allow for smoothed edges.
    EXPECT_LT(qGray(image.pixel(53, 150)), 64) << "left face of the section, drawn unscaled";
    EXPECT_GT(qGray(image.pixel(47, 150)), 191) << "outside the section";
    EXPECT_EQ(control<QWidget>(QStringLiteral("Frame3"))->geometry(), QRect(238, 238, 180, 85));
    EXPECT_EQ(box(1)->geometry(), QRect(80, 21, 89, 19));
}

// ---- Focus ----------------------------------------------------------------------------------

TEST_F(WindowTest, TabWalksTheBoxesInDesignOrderBothWaysAndWraps) {
    start(kExampleFile);
    // Without an active window there is no focus widget to ask for or to type into, so the
    // activation has to be waited for.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::focusWidget(), box(1));

    // The walk is not in number order: it goes from box 3 to the two material boxes, 6 and 7, and
    // then back to 4 and 5. The last 1 is the wrap to the start.
    const std::array<int, 8> forward{1, 2, 3, 6, 7, 4, 5, 1};
    // Starts at 1 because forward[0] is the box that already has the focus.
    for (std::size_t step = 1; step < forward.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), box(forward[step])) << "Tab step " << step;
    }
    // The condition tests and then lowers step, so an unsigned index can count down to 0. From 7
    // the first pass uses index 6, box 5, and the last index 0, box 1.
    for (std::size_t step = forward.size() - 1; step-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), box(forward[step]))
            << "Backtab to " << forward[step];
    }
}

TEST_F(WindowTest, ClickingLabelsAndFramesLeavesTheFocusAlone) {
    start(kExampleFile);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The focus is moved off the box it starts in, so a click that sent it back to box 1 would be
    // noticed too.
    QTest::keyClick(box(1), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box(2));
    std::vector<QWidget*> passive;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        passive.push_back(label);
    }
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        passive.push_back(frame);
    }
    // Nine labels and three frames. The count also shows that the example starts without labels of
    // a notice or a caution strip, which findChildren would have picked up.
    ASSERT_EQ(passive.size(), 12U);
    for (QWidget* widget : passive) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, widget->height() / 2));
        EXPECT_EQ(QApplication::focusWidget(), box(2)) << widget->objectName().toStdString();
    }
}

// ---- Behaviour ------------------------------------------------------------------------------

TEST_F(WindowTest, StartUpFillsTheBoxesShowsTheResultAndRewritesTheFile) {
    // The file is written by hand and not through start(file), because the pin has to be taken
    // between the writing and the window's own save.
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    const FilePin original("default.txt");
    start();
    const std::array<const char*, 7> texts{"300", "50", "1000", "450", "2000", "400", "25"};
    for (int number = 1; number <= 7; ++number) {
        EXPECT_EQ(box(number)->text(), QString::fromLatin1(texts[number - 1])) << number;
    }
    EXPECT_EQ(shownMoment(), moment("327", "45"));
    EXPECT_EQ(shownCondition(), text(Condition::UnderReinforced));
    // The bytes are the same before and after, so only the pin can show that the file was written
    // again.
    EXPECT_TRUE(original.changed());
    EXPECT_EQ(savedFile(), kExampleFile);
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_EQ(window->windowTitle(), kCaption);
}

TEST_F(WindowTest, EveryKeystrokeRecalculatesAndSaves) {
    start(kExampleFile);
    QLineEdit* width = box(1);
    {
        const FilePin pin("default.txt");
        width->selectAll();
        // Emptying the box makes b read as 0. There is then no result, and the file keeps the last
        // section that had one.
        QTest::keyClick(width, Qt::Key_Backspace);
        EXPECT_EQ(shownMoment(), kNoMoment);
        EXPECT_EQ(shownCondition(), kZeroDivisor);
        EXPECT_FALSE(pin.changed());
    }
    // The rows build on one another: each key is added to what the box holds, so the table's order
    // is part of the test.
    struct Keystroke {
        char key;
        const char* boxText;
        QString moment;
        Condition condition;
        const char* file;
    };
    // The last key changes the text but not the number, as "300x" still reads as 300. The moment
    // and the file's bytes stay as they were, yet a save is expected all the same.
    const std::array<Keystroke, 4> keystrokes{{
        {'3', "3", moment("165", "57"), Condition::OverReinforced,
         "3,50,1000,450,2000\r\n400,25\r\n"},
        {'0', "30", moment("213", "03"), Condition::OverReinforced,
         "30,50,1000,450,2000\r\n400,25\r\n"},
        {'0', "300", moment("327", "45"), Condition::UnderReinforced,
         "300,50,1000,450,2000\r\n400,25\r\n"},
        {'x', "300x", moment("327", "45"), Condition::UnderReinforced,
         "300,50,1000,450,2000\r\n400,25\r\n"},
    }};
    for (const Keystroke& keystroke : keystrokes) {
        SCOPED_TRACE(keystroke.boxText);
        // A fresh pin for each key, so that one save cannot stand in for the next.
        const FilePin pin("default.txt");
        QTest::keyClick(width, keystroke.key);
        EXPECT_EQ(width->text(), QString::fromLatin1(keystroke.boxText));
        EXPECT_EQ(shownMoment(), keystroke.moment);
        EXPECT_EQ(shownCondition(), text(keystroke.condition));
        EXPECT_TRUE(pin.changed()) << "saved";
        EXPECT_EQ(savedFile(), keystroke.file);
    }
}

struct BoxText {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the table.
    const char* name;
    int box;
    const char* text;
    // Null together with decimals. Where it is set, the two are joined by moment() at run time.
    const char* integerPart; // nullptr: no moment shown
    const char* decimals;
    // A complete text and not a Condition, because rows without a result expect a message here.
    QString condition;
    const char* file; // nullptr: the file keeps its bytes
};

// googletest finds this overload through the argument's namespace, so it has to stand beside
// BoxText. Without it a failing row would be printed as raw bytes.
void PrintTo(const BoxText& row, std::ostream* out) {
    *out << row.name;
}

class BoxTextTest : public WindowTest, public ::testing::WithParamInterface<BoxText> {};

TEST_P(BoxTextTest, ShowsTheResultOrWhyThereIsNone) {
    const BoxText& row = GetParam();
    start(kExampleFile);
    // Taken after start(), whose own save would otherwise count as a change.
    const FilePin pin("default.txt");
    box(row.box)->setText(QString::fromLatin1(row.text));
    // A null integerPart selects the "--.--" placeholder; the row's decimals are then not read.
    EXPECT_EQ(shownMoment(), row.integerPart ? moment(row.integerPart, row.decimals) : kNoMoment);
    EXPECT_EQ(shownCondition(), row.condition);
    EXPECT_EQ(pin.changed(), row.file != nullptr);
    // A text that gives no result must leave the example's bytes in place, not merely avoid
    // writing the bad value.
    EXPECT_EQ(savedFile(), row.file ? row.file : kExampleFile);
}

// The first four rows give a result and so a new file; the rest show why there is none. An empty
// box and a typed 0 are told as a zero divisor, while text without a number is told by the box's
// name. 1E400 is beyond a double, whose largest value is about 1.8E308, and is told as out of
// range. In "12abc" the number ends at the letters, so 12 is calculated and saved.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoxTextTest,
    ::testing::Values(
        BoxText{"ZeroAsPrimeIsASinglyReinforcedSection", 3, "0", "309", "80",
                text(Condition::UnderReinforced), "300,50,0,450,2000\r\n400,25\r\n"},
        BoxText{"NegativeWidth", 1, "-5", "7316", "47", text(Condition::BothYielding),
                "-5,50,1000,450,2000\r\n400,25\r\n"},
        BoxText{"NegativeDepthGivesANegativeMoment", 4, "-5", "-21", "93",
                text(Condition::OverReinforced), "300,50,1000,-5,2000\r\n400,25\r\n"},
        BoxText{"TrailingLettersEndTheNumber", 1, "12abc", "181", "91",
                text(Condition::OverReinforced), "12,50,1000,450,2000\r\n400,25\r\n"},
        BoxText{"ZeroWidth", 1, "0", nullptr, nullptr, kZeroDivisor, nullptr},
        BoxText{"LettersReadAsZero", 1, "abc", nullptr, nullptr,
                "No result: b (mm) is not a number", nullptr},
        BoxText{"ConcreteStrengthOfLettersReadAsZero", 7, "-x", nullptr, nullptr,
                "No result: fc (MPa) is not a number", nullptr},
        BoxText{"EmptyWidthIsAZeroWidth", 1, "", nullptr, nullptr, kZeroDivisor, nullptr},
        BoxText{"ZeroConcreteStrength", 7, "0", nullptr, nullptr, kZeroDivisor, nullptr},
        BoxText{"NegativeConcreteStrength", 7, "-5", nullptr, nullptr, kNoResult, nullptr},
        BoxText{"SteelStrengthMinus600", 6, "-600", nullptr, nullptr, kNoResult, nullptr},
        BoxText{"WidthOutOfRange", 1, "1E400", nullptr, nullptr, "b (mm): value out of range",
                nullptr},
        BoxText{"AreaOutOfRange", 3, "1E400", nullptr, nullptr, "A's (mm2): value out of range",
                nullptr}),
    [](const ::testing::TestParamInfo<BoxText>& info) { return std::string(info.param.name); });

// K is zero here only because b times fc is below the smallest double: neither box is zero, and
// the notice must not tell the user to make one of them non-zero.
TEST_F(WindowTest, AZeroKFromTinyValuesIsNotBlamedOnAZeroBox) {
    start(kExampleFile);
    // 1E-200 times 1E-200 is 1E-400. The smallest positive double is about 4.9E-324, so the
    // product is rounded to exactly 0 although neither factor is.
    box(1)->setText("1E-200");
    box(7)->setText("1E-200");
    EXPECT_EQ(shownMoment(), kNoMoment);
    EXPECT_EQ(shownCondition(), kNoResult);
}

TEST_F(WindowTest, OutOfRangeTextKeepsTheBoxsPreviousValue) {
    start(kExampleFile);
    // Not read, so b stays 300.
    box(1)->setText("1E400");
    const FilePin pin("default.txt");
    // Reads as the same 50, but as a changed text it still recalculates and saves. The unchanged
    // moment and bytes show that b took part as 300, not as 0 or infinity.
    box(2)->setText("50.0");
    EXPECT_EQ(shownMoment(), moment("327", "45"));
    EXPECT_TRUE(pin.changed());
    EXPECT_EQ(savedFile(), kExampleFile);
}

TEST_F(WindowTest, AHundredThousandCharacterPasteIsReadWhole) {
    start(kExampleFile);
    // One digit, 99997 blanks and two digits make 100000 characters. A QLineEdit takes 32767 by
    // default; a box that kept that limit would hold the 3 and blanks only. Blanks are left out
    // when reading, so the whole text is 300.
    const QString pasted = QStringLiteral("3") + QString(99997, QLatin1Char(' ')) + "00";
    QApplication::clipboard()->setText(pasted);
    QLineEdit* width = box(1);
    width->selectAll();
    QTest::keyClick(width, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(width->text().size(), 100000);
    EXPECT_EQ(savedFile(), kExampleFile) << "read as 300, not cut to 3";
    // The cursor goes to the end so that the 1 lands behind the last 0 and the long text reads as
    // 3001.
    QTest::keyClick(width, Qt::Key_End);
    QTest::keyClick(width, '1');
    EXPECT_EQ(savedFile(), "3001,50,1000,450,2000\r\n400,25\r\n");
}

// ---- What the window tells ------------------------------------------------------------------

// The mark at a box's trailing end: an action of the box, shown while the text is not read whole.
QAction* shownMark(QLineEdit* box) {
    // A box without any action and one whose actions are hidden both give null, so callers need
    // not care how a mark is taken away.
    for (QAction* action : box->actions()) {
        if (action->isVisible()) {
            return action;
        }
    }
    return nullptr;
}

struct MarkCase {
    const char* name;
    const char* text;
    // One text expected in four places: the tooltip, the box's accessible description, what its
    // accessible interface reports, and the name of the mark's button.
    const char* told; // nullptr: no mark
};

void PrintTo(const MarkCase& row, std::ostream* out) {
    *out << row.name;
}

class BoxMarkTest : public WindowTest, public ::testing::WithParamInterface<MarkCase> {};

// Typed into the b box of the example: the mark and what its tooltip and the box's accessible
// description say, then gone once the text is a plain number again. The box keeps its place,
// size and colours, and the focus walks the boxes alone.
TEST_P(BoxMarkTest, MarksTheBoxWhileItsTextIsNotReadWhole) {
    const MarkCase& row = GetParam();
    start(kExampleFile);
    QLineEdit* width = box(1);
    QTest::keyClick(width, Qt::Key_End); // the first edit lays the frame's picture under the box
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClick(width, '0');
    // Place and palette are read after the three keys above, so that what the first edit sets up
    // is not put down to the mark. The keys leave the text at "300" again.
    const QRect place = width->geometry();
    const QPalette colours = width->palette();
    width->setText(QString::fromLatin1(row.text));
    // Also the case of a row without a mark, so the result may be null until the branch below has
    // checked it.
    QAction* const mark = shownMark(width);
    if (row.told == nullptr) {
        EXPECT_EQ(mark, nullptr);
        EXPECT_EQ(width->toolTip(), QString());
        EXPECT_EQ(width->accessibleDescription(), QString());
    } else {
        ASSERT_NE(mark, nullptr);
        EXPECT_FALSE(mark->icon().isNull());
        EXPECT_EQ(width->toolTip(), QString::fromUtf8(row.told));
        EXPECT_EQ(width->accessibleDescription(), QString::fromUtf8(row.told));
        // A screen reader finds what the tooltip says as the box's description and as the name
        // of the mark's button, which takes no focus.
        QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(width);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::EditableText);
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(row.told));
        // The mark's button is expected to be the box's only child widget. A second one would mean
        // that marks pile up.
        const QList<QWidget*> buttons = width->findChildren<QWidget*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->focusPolicy(), Qt::NoFocus);
        QAccessibleInterface* const button = QAccessible::queryAccessibleInterface(buttons.front());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromUtf8(row.told));
    }
    // Compared outside both branches: neither showing a mark nor leaving it out may move or
    // recolour the box.
    EXPECT_EQ(width->geometry(), place);
    EXPECT_EQ(width->palette(), colours);

    // Run for unmarked rows as well, where it checks that nothing appears on the way back.
    width->setText(QStringLiteral("300"));
    EXPECT_EQ(shownMark(width), nullptr) << "a plain number again";
    QApplication::processEvents(); // the button goes later
    EXPECT_EQ(width->findChildren<QWidget*>(), QList<QWidget*>()) << "nothing nameless is left";
    EXPECT_EQ(width->toolTip(), QString());
    EXPECT_EQ(width->accessibleDescription(), QString());
}

// A comma stops the reading in both comma rows, but the advice differs: one digit follows in
// "27,5", which is taken for a decimal, and three in "1,500", taken for thousands. &H7D0 is 7*256
// + 13*16 + 0 = 2000 and &O17 is 8 + 7 = 15. The out-of-range row names 300 because that is what
// the box held before. The last row holds only where the system's separator is a point; under a
// comma "2.000" is marked.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoxMarkTest,
    ::testing::Values(
        MarkCase{"WholeNumber", "300", nullptr}, MarkCase{"Decimal", "-2.5E+2", nullptr},
        MarkCase{"DecimalComma", "27,5",
                 "Read as 27: the text after \"27\" is not part of the number. Use a point as the "
                 "decimal separator."},
        MarkCase{"ThousandsComma", "1,500",
                 "Read as 1: the text after \"1\" is not part of the number. Type the number "
                 "without thousands separators."},
        MarkCase{"Letters", "abc", "Read as 0: \"abc\" is not a number."},
        MarkCase{"TrailingLetters", "12abc",
                 "Read as 12: the text after \"12\" is not part of the number."},
        MarkCase{"Emptied", "", "Read as 0: the box is empty."},
        MarkCase{"Blanks", "3 00", "Read as 300: the blanks are left out."},
        MarkCase{"Hexadecimal", "&H7D0", "Read as 2000: \"&H7D0\" is a hexadecimal number."},
        MarkCase{"Octal", "&O17", "Read as 15: \"&O17\" is an octal number."},
        MarkCase{"OutOfRange", "1E400",
                 "Not read: \"1E400\" is beyond the range of a number; the value stays 300."},
        MarkCase{"PointBeforeThreeDigitsUnderAPoint", "2.000", nullptr}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// A first start, with no file: the boxes are empty, and nothing marks them until they have held
// text.
TEST_F(WindowTest, AnEmptyBoxIsMarkedOnlyOnceItHasHeldText) {
    start();
    for (int number = 1; number <= 7; ++number) {
        EXPECT_EQ(shownMark(box(number)), nullptr) << number;
    }
    // Typing and deleting one digit leaves box 1 looking as it did at the start, yet now it is
    // marked. Box 2 has held nothing and stays unmarked, so the window remembers this box by box.
    QTest::keyClick(box(1), '3');
    EXPECT_EQ(shownMark(box(1)), nullptr);
    QTest::keyClick(box(1), Qt::Key_Backspace);
    EXPECT_NE(shownMark(box(1)), nullptr);
    EXPECT_EQ(shownMark(box(2)), nullptr);
}

// The strip of cautions, where one shows.
const QLabel* cautionStrip(const formPersegi& window) {
    // The lookup can find no strip at all, or one that is hidden. Both come back as null, so that
    // callers have one case for no cautions.
    const auto* strip = window.findChild<QLabel*>(QStringLiteral("cautions"));
    return strip != nullptr && strip->isVisible() ? strip : nullptr;
}

// An optional keeps "no strip" apart from a strip that shows with an empty text.
std::optional<QString> shownCautions(const formPersegi& window) {
    const QLabel* strip = cautionStrip(window);
    return strip != nullptr ? std::optional(strip->text()) : std::nullopt;
}

// Each kind of caution comes and goes with the values, at once, while the design's moment and
// condition stay what they are; a screen reader gets the strip's text as a label's name.
TEST_F(WindowTest, CautionsFollowTheValuesInAStripOverTheDrawing) {
    start(kExampleFile);
    EXPECT_EQ(shownCautions(*window), std::nullopt) << "none for the example";
    // Stands once at the end of the strip, after the last caution, however many there are.
    const QString working = QStringLiteral(" Ctrl+R shows the working.");
    // The steps act on one window in turn, so a value set in one step holds until another step
    // changes it.
    struct Step {
        int box;
        const char* text;
        QString cautions; // empty: none
    };
    // Steps that raise a caution alternate with steps that restore the example, so each caution is
    // seen to come and to go. The minimum of 472.50 is 1.4*b*d/fy = 1.4*300*450/400, and 200 is
    // below it. The limit εty is 400/200000 = 0.002. In the third case two cautions share the
    // strip, one to a line.
    const std::vector<Step> steps{
        {2, "600",
         "Caution: d' (600 mm) is not less than d (450 mm); this is not a real section." + working},
        {2, "50", {}},
        {5, "200",
         "Caution: As (200 mm2) is below As,min = " + moment("472", "50") +
             " mm2 (ACI 318-19 9.6.1.2)." + working},
        {5, "2000", {}},
        {1, "27",
         "Caution: Mn is " + moment("4", "1") + " % above strain compatibility (" +
             moment("199", "79") +
             " kN-m).\nCaution: the section is compression-controlled (εt = " +
             moment("0", "00133") + " ≤ εty = " + moment("0", "00200") +
             ", ACI 318-19 Table 21.2.2); φ = " + moment("0", "65") + "." + working},
        {1, "300", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("Text") + std::to_string(step.box) + " " + step.text);
        box(step.box)->setText(QString::fromLatin1(step.text));
        EXPECT_NE(shownMoment(), kNoMoment) << "the design's moment shows all the same";
        // An empty expectation stands for no visible strip and is turned into nullopt here.
        EXPECT_EQ(shownCautions(*window),
                  step.cautions.isEmpty() ? std::nullopt : std::optional(step.cautions));
        if (const QLabel* strip = cautionStrip(*window)) {
            QAccessibleInterface* const accessible =
                QAccessible::queryAccessibleInterface(const_cast<QLabel*>(strip));
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->role(), QAccessible::StaticText);
            EXPECT_EQ(accessible->text(QAccessible::Name), step.cautions);
        }
    }
    EXPECT_EQ(shownMoment(), moment("327", "45"));
    // A width of 27 raised two cautions above. The letters in the fc box then take the result
    // away, and the cautions must go with it.
    box(1)->setText(QStringLiteral("27"));
    box(7)->setText(QStringLiteral("abc"));
    EXPECT_EQ(shownCautions(*window), std::nullopt) << "no result, so nothing to caution";
}

// The strip stands over the drawing's lower part, grows upward with more cautions, takes no
// focus and leaves the boxes, the result and the notice uncovered.
TEST_F(WindowTest, TheCautionStripCoversNoControlAndTakesNoFocus) {
    start(kExampleFile);
    // An As of 200 brings a single caution, which gives the strip's smallest height for
    // comparison.
    box(5)->setText(QStringLiteral("200"));
    const QLabel* strip = cautionStrip(*window);
    ASSERT_NE(strip, nullptr);
    const QRect one = strip->geometry();
    // As goes back to 2000 first, so the strip now holds the two cautions of the narrow width and
    // not the one for As.
    box(5)->setText(QStringLiteral("2000"));
    box(1)->setText(QStringLiteral("27"));
    const QRect several = strip->geometry();
    EXPECT_EQ(several.bottom(), one.bottom());
    EXPECT_LT(several.top(), one.top()) << "grows upward";
    EXPECT_GE(strip->text().count(QLatin1Char('\n')), 1);
    EXPECT_EQ(strip->focusPolicy(), Qt::NoFocus);
    // The drawing's part of the window ends at x = 235, two pixels short of the frames at 238.
    EXPECT_TRUE(QRect(0, 0, 236, 328).contains(several)) << "over the drawing";
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        EXPECT_FALSE(several.intersects(frame->geometry())) << frame->objectName().toStdString();
    }
    // Every line of the strip shows whole.
    const QRect room = strip->contentsRect().adjusted(strip->margin(), strip->margin(),
                                                      -strip->margin(), -strip->margin());
    // Measured with word wrap in the width left inside the margins. If the wrapped text needed
    // more height than there is, its rectangle would stick out of the room.
    const QRect needed = QFontMetrics(strip->font())
                             .boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, strip->text());
    EXPECT_TRUE(room.contains(needed));

    // A message stands above the cautions, both whole.
    std::filesystem::remove("default.txt");
    // A directory under the file's name makes the next save fail, which brings up the notice.
    std::filesystem::create_directory("default.txt");
    // "27.0" is still 27, so the cautions stay, while the changed text causes the save that fails.
    box(1)->setText(QStringLiteral("27.0"));
    ASSERT_TRUE(notice().has_value());
    const auto* told = window->findChild<QWidget*>(QStringLiteral("notice"));
    // Looked up again, since the edit may have changed or replaced the strip.
    strip = cautionStrip(*window);
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(told->geometry().intersects(strip->geometry()));
    EXPECT_LT(told->geometry().bottom(), strip->geometry().top());
    EXPECT_GE(told->geometry().top(), 0);
}

// The fitted sizes are remembered for the set-up they were fitted in and taken as found by the
// next start in it; a start in another set-up fits anew.
TEST_F(WindowTest, FittedFontSizesAreRememberedForTheSameSetUpOnly) {
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/rcbeam/fitted-fonts.ini");
    // With no remembered sizes, the first start has to fit them itself, and what it finds is the
    // reference for the rest of the test.
    QFile::remove(file);
    // The order is moment label, window, condition label, the same as in the stored list. Changing
    // one order without the other breaks every comparison here.
    const auto sizes = [this] {
        return QList<qreal>{control<QLabel>(QStringLiteral("Label8"))->font().pointSizeF(),
                            window->font().pointSizeF(),
                            control<QLabel>(QStringLiteral("Label9"))->font().pointSizeF()};
    };
    // Opens the settings anew on each call, so it reads what the last start stored.
    const auto stored = [&file] {
        QList<qreal> read;
        for (const QString& size :
             QSettings(file, QSettings::IniFormat).value("sizes").toStringList()) {
            read.append(size.toDouble());
        }
        return read;
    };
    start(kExampleFile);
    const QList<qreal> fitted = sizes();
    EXPECT_EQ(stored(), fitted);

    // Remembered sizes are taken as they stand, unproven.
    QSettings(file, QSettings::IniFormat).setValue("sizes", QStringList{"7", "7.5", "6.25"});
    start(kExampleFile);
    EXPECT_EQ(sizes(), (QList<qreal>{7, 7.5, 6.25}));

    // Those of another set-up, or none that can be read, are fitted anew.
    for (const QVariant& fingerprint : {QVariant("another set-up"), QVariant()}) {
        QSettings(file, QSettings::IniFormat).setValue("fingerprint", fingerprint);
        start(kExampleFile);
        EXPECT_EQ(sizes(), fitted);
        EXPECT_EQ(stored(), fitted);
    }
    // One entry that is no number spoils the whole list: the 7 and the 6.25 beside it must not be
    // taken either.
    QSettings(file, QSettings::IniFormat).setValue("sizes", QStringList{"7", "x", "6.25"});
    start(kExampleFile);
    EXPECT_EQ(sizes(), fitted);
}

// What a screen reader is given: the label's accessible name, through the toolkit's interface.
QString spokenName(QWidget* widget) {
    // A widget without an accessible interface gives an empty name, which fails the comparison
    // where the name is checked.
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(WindowTest, ScreenReadersGetTheMomentWithItsUnitAndTheCondition) {
    start(kExampleFile);
    // This local variable hides the helper of the same name, so the expectations below have to
    // call it as ::moment.
    auto* moment = control<QLabel>(QStringLiteral("Label8"));
    auto* condition = control<QLabel>(QStringLiteral("Label9"));
    struct Step {
        int box;
        const char* text;
        QString momentName;
        QString conditionName;
    };
    // Without a result the label shows "--.--", but its spoken name says "no result". The last
    // step leaves b at 30 from the step before; only the out-of-range area takes the result away.
    const std::array<Step, 4> steps{{
        {1, "300", "Nominal moment " + ::moment("327", "45") + " kN-m",
         text(Condition::UnderReinforced)},
        {1, "", "Nominal moment: no result", kZeroDivisor},
        {1, "30", "Nominal moment " + ::moment("213", "03") + " kN-m",
         text(Condition::OverReinforced)},
        {3, "1E400", "Nominal moment: no result", "A's (mm2): value out of range"},
    }};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        box(step.box)->setText(QString::fromLatin1(step.text));
        EXPECT_EQ(spokenName(moment), step.momentName);
        EXPECT_EQ(spokenName(condition), step.conditionName);
    }
}

TEST_F(WindowTest, TheResultIsSelectedWithTheMouseWithoutTakingTheFocus) {
    start(kExampleFile);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const char* name : {"Label8", "Label9"}) {
        SCOPED_TRACE(name);
        auto* result = control<QLabel>(QString::fromLatin1(name));
        EXPECT_EQ(result->focusPolicy(), Qt::NoFocus);
        // Dragging along the middle of the label from its left to its right edge must take in the
        // whole text.
        const int middle = result->height() / 2;
        // A pointer comes over the label before it presses there.
        QTest::mouseMove(result, QPoint(1, middle));
        QTest::mousePress(result, Qt::LeftButton, {}, QPoint(1, middle));
        QTest::mouseMove(result, QPoint(result->width() / 2, middle));
        QTest::mouseMove(result, QPoint(result->width() - 1, middle));
        QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(result->width() - 1, middle));
        // Checks text selection alone; that box 1 keeps the focus is a separate matter, since keys
        // typed after a selection must still reach it.
        EXPECT_EQ(result->selectedText(), result->text());
        EXPECT_EQ(QApplication::focusWidget(), box(1));
    }
}

// A label lays out selectable text through a text control of its own; a plain line has none.
bool laidOutAsDocument(const QLabel& label) {
    // Qt's text control is a private class without a public header, so it is recognised by its
    // class name among the label's direct children. A Qt that renamed it would make every label
    // look plain.
    const QList<QObject*> parts = label.findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    return std::any_of(parts.begin(), parts.end(), [](const QObject* part) {
        return qstrcmp(part->metaObject()->className(), "QWidgetTextControl") == 0;
    });
}

TEST_F(WindowTest, TheResultsPaintAPlainLineUnlessASelectionIsBeingMadeOrKept) {
    start(kExampleFile);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* moment = control<QLabel>(QStringLiteral("Label8"));
    auto* condition = control<QLabel>(QStringLiteral("Label9"));
    const auto plainLines = [&] {
        return !laidOutAsDocument(*moment) && !laidOutAsDocument(*condition);
    };
    EXPECT_TRUE(plainLines()) << "at start";
    // The key lands behind the 300 in the box, so b becomes 3001 and both the moment and its paint
    // change. The Backspace further down restores 300.
    QTest::keyClick(box(1), Qt::Key_1);
    EXPECT_EQ(shownMoment(), ::moment("528", "71"));
    EXPECT_TRUE(plainLines()) << "after a keystroke";
    QTest::keyClick(box(1), Qt::Key_Backspace);
    for (QLabel* result : {moment, condition}) {
        QTest::mouseMove(result, result->rect().center());
    }
    EXPECT_TRUE(plainLines()) << "with the pointer crossing them";

    // A click that selects nothing.
    QTest::mouseClick(moment, Qt::LeftButton, {}, moment->rect().center());
    // A press creates what is needed to select text. With nothing selected it has to be gone again
    // after the release.
    EXPECT_FALSE(moment->hasSelectedText());
    EXPECT_TRUE(plainLines()) << "after a click";

    // A double click selects a word, which stays selected after the pointer has gone.
    QTest::mouseDClick(condition, Qt::LeftButton, {}, QPoint(4, condition->height() / 2));
    EXPECT_EQ(condition->selectedText(), QStringLiteral("Under"));
    QTest::mouseMove(box(1), box(1)->rect().center());
    EXPECT_EQ(condition->selectedText(), QStringLiteral("Under"));
    EXPECT_TRUE(laidOutAsDocument(*condition));
    EXPECT_EQ(QApplication::focusWidget(), box(1));

    // A keystroke that leaves the result as it was keeps the selection; a new text ends it.
    QTest::keyClick(box(1), Qt::Key_X);
    EXPECT_EQ(box(1)->text(), QStringLiteral("300x"));
    EXPECT_EQ(condition->selectedText(), QStringLiteral("Under"));
    box(1)->setText(QStringLiteral("30"));
    EXPECT_EQ(shownCondition(), text(Condition::OverReinforced));
    EXPECT_FALSE(condition->hasSelectedText());
    EXPECT_TRUE(plainLines()) << "after a new text";
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QList<QWidget*>& watched) {
        for (QWidget* widget : watched) {
            // The filter must be installed before the keys that are to be counted. Qt drops it by
            // itself when the counter is destroyed.
            widget->installEventFilter(this);
        }
    }
    // value() gives 0 for a widget that was never painted and adds no entry.
    int paints(const QObject* widget) const { return counts.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++counts[watched];
        }
        // Returning false lets the event go on to the widget, so counting does not stop the
        // painting.
        return false;
    }

private:
    QHash<const QObject*, int> counts;
};

TEST_F(WindowTest, AKeystrokeRepaintsTheBoxAndTheResultsButNoFrame) {
    start(kExampleFile);
    // The first edit draws each frame once more, into the picture that its controls lay under
    // themselves from then on.
    QTest::keyClick(box(1), Qt::Key_End);
    QTest::keyClick(box(1), Qt::Key_0);
    QTest::keyClick(box(1), Qt::Key_Backspace);
    // Paints still waiting from the first edits are delivered now, before the counter exists, and
    // so are not counted.
    QApplication::processEvents();
    QList<QWidget*> watched{box(1), control<QLabel>(QStringLiteral("Label8")),
                            control<QLabel>(QStringLiteral("Label9"))};
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        watched.append(frame);
    }
    const PaintCounter counter(watched);
    // 3000 is Over-Reinforced, 300 Under-Reinforced: every result text changes.
    for (const Qt::Key key : {Qt::Key_0, Qt::Key_Backspace}) {
        QTest::keyClick(box(1), key);
        // Events are processed after each key. Otherwise the two repaints could be merged into
        // one, and the frames' share would not be seen key by key.
        QApplication::processEvents();
    }
    for (QWidget* widget : watched) {
        const bool frame = qobject_cast<QGroupBox*>(widget) != nullptr;
        // One comparison for both kinds: a box or result label must have been painted at least
        // once, a frame not at all.
        EXPECT_EQ(counter.paints(widget) > 0, !frame) << widget->objectName().toStdString();
    }
}

TEST_F(WindowTest, ClosingSavesNothing) {
    start(kExampleFile);
    // An empty b gives no result and is not saved, so the boxes now differ from the file. A save
    // on closing would show.
    box(1)->clear();
    const FilePin pin("default.txt");
    window->close();
    // Closing only hides the window here; destroying it as well covers both moments at which it
    // could write.
    window.reset();
    EXPECT_FALSE(pin.changed());
    EXPECT_EQ(savedFile(), kExampleFile);

    // Starts without writing the file, so the 300 in the box must come from what the closed window
    // left behind.
    start();
    EXPECT_EQ(box(1)->text(), QStringLiteral("300"));
}

// ---- Failures -------------------------------------------------------------------------------

struct StartUpProblem {
    const char* name;
    // Left empty for the directory row too, as no bytes can be read there. It also serves as the
    // expected content after the start.
    std::optional<std::string> file; // nullopt: no file
    bool directory;                  // a directory stands where the file should be
    bool firstStart;                 // no file at all: told as information, not as a fault
};

void PrintTo(const StartUpProblem& row, std::ostream* out) {
    *out << row.name;
}

class StartUpProblemTest : public WindowTest,
                           public ::testing::WithParamInterface<StartUpProblem> {};

TEST_P(StartUpProblemTest, OpensEmptyTellsWhyAndLeavesTheFileAlone) {
    const StartUpProblem& row = GetParam();
    if (row.file) {
        ASSERT_TRUE(writeBytes("default.txt", *row.file));
    }
    if (row.directory) {
        std::filesystem::create_directory("default.txt");
    }
    SectionParameters probe{};
    // Reads the file with the program's own function, before the window does, to learn the message
    // the notice has to begin with. No value would mean that the row is no problem at all.
    const std::optional<StorageError> problem = bacaData(probe);
    ASSERT_TRUE(problem.has_value());

    start();
    EXPECT_TRUE(window->isVisible());
    // The notice is copied once, so that the checks below speak of the same text.
    const std::optional<QString> told = notice();
    ASSERT_TRUE(told.has_value());
    if (row.firstStart) {
        EXPECT_EQ(*told, "No section is kept in " +
                             QString::fromStdString(directory.path().string()) +
                             " yet. Type one: it is saved to default.txt there as soon as it "
                             "gives a result.");
        EXPECT_EQ(shownCondition(), QStringLiteral("No section yet: type one"));
    } else {
        // The notice may say more after the error's own message, so only its beginning is
        // compared, and the full path is looked for anywhere in it.
        EXPECT_TRUE(told->startsWith(QString::fromStdString(problem->message())))
            << told->toStdString();
        EXPECT_TRUE(
            told->contains(QString::fromStdString((directory.path() / "default.txt").string())))
            << told->toStdString();
        EXPECT_EQ(shownCondition(), kUnreadFile);
    }
    for (int number = 1; number <= 7; ++number) {
        EXPECT_TRUE(box(number)->text().isEmpty()) << number;
    }
    EXPECT_EQ(shownMoment(), kNoMoment);
    // The start-up save seen with a readable file must not happen here, or it would replace what
    // the user could still repair.
    EXPECT_EQ(savedFile(), row.file);

    // A section typed box by box is saved once it gives a result, and not before.
    QTest::keyClicks(box(1), "300");
    // With only b typed, fc still reads as 0, so there is no result and no save.
    EXPECT_EQ(shownCondition(), kZeroDivisor);
    EXPECT_EQ(savedFile(), row.file);
    // rest[0] belongs to box 2, hence the number - 2. fc comes last, so nothing can be saved until
    // its box is reached.
    const std::array<const char*, 6> rest{"50", "1000", "450", "2000", "400", "25"};
    for (int number = 2; number <= 7; ++number) {
        QTest::keyClicks(box(number), rest[number - 2]);
    }
    EXPECT_EQ(shownMoment(), moment("327", "45"));
    // Typing a full section cannot cure a directory that stands in the file's place: the directory
    // must survive, and the start-up message gives way to that of the failed save.
    if (row.directory) {
        EXPECT_TRUE(std::filesystem::is_directory("default.txt"));
        ASSERT_TRUE(notice().has_value()) << "the failed save is told";
        EXPECT_TRUE(notice()->contains(QStringLiteral("Cannot write")));
    } else {
        EXPECT_EQ(savedFile(), kExampleFile);
        EXPECT_EQ(notice(), std::nullopt) << "the first save settles the message";
    }
}

// Only the missing file is a first start. An empty file and a directory are told as faults, since
// something is there that cannot be read. "Short" lacks most of the values and "Corrupt" has
// letters where A's belongs.
INSTANTIATE_TEST_SUITE_P(
    Files, StartUpProblemTest,
    ::testing::Values(StartUpProblem{"Missing", std::nullopt, false, true},
                      StartUpProblem{"Short", "300,50\r\n", false, false},
                      StartUpProblem{"Corrupt", "300,50,abc,450,2000\r\n400,25\r\n", false, false},
                      StartUpProblem{"Empty", "", false, false},
                      StartUpProblem{"Directory", std::nullopt, true, false}),
    [](const ::testing::TestParamInfo<StartUpProblem>& info) {
        return std::string(info.param.name);
    });

// A failed save must not take the keys. Typed as a user types, into whatever has the focus: b
// selected whole and "306" typed over it, the first key's save fails, and every key must still
// reach the box, the notice tell the fault, and the first save that succeeds take it away.
TEST_F(WindowTest, ASaveFaultTakesNoKeyAndItsNoticeGoesWithTheNextSave) {
    namespace fs = std::filesystem;
    // A folder below the scratch directory, so that a fault can lock or remove it while the
    // fixture's own directory stays.
    const fs::path project = directory.path() / "project";
    struct Fault {
        const char* name;
        // Called after the window has started, so the first failing save is that of a key.
        std::function<void()> arrange;
        std::function<void()> mend;
    };
    // Kept from before any fault, so that the mend can put the same limit back.
    rlimit unlimited{};
    ::getrlimit(RLIMIT_FSIZE, &unlimited);
    const Fault faults[] = {
        // A full disk as a write sees it: no byte more fits (the program, like this test, lets
        // such a write fail rather than end the process).
        {"no room left",
         [] {
             // A write past the limit raises SIGXFSZ, which ends a process by default. Ignored,
             // the write fails with an error the program can tell.
             ignoreFileSizeLimitSignal();
             rlimit none{0, RLIM_INFINITY};
             ::getrlimit(RLIMIT_FSIZE, &none);
             // Only the soft limit goes to 0. The hard limit keeps the value just read, because an
             // ordinary process could not raise it again and the mend would fail.
             none.rlim_cur = 0;
             ::setrlimit(RLIMIT_FSIZE, &none);
         },
         [&unlimited] { ::setrlimit(RLIMIT_FSIZE, &unlimited); }},
        {"read-only file",
         [] { fs::permissions("default.txt", fs::perms::owner_read | fs::perms::group_read); },
         [] { fs::permissions("default.txt", fs::perms::owner_read | fs::perms::owner_write); }},
        // Root may write into any folder; the fault is made for an ordinary user.
        {"read-only folder",
         [&project] {
             // Reading and entering stay allowed, to others as well, since the test may go on as
             // another user. Without write permission no file can be created or renamed in the
             // folder.
             fs::permissions(project, fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
             if (::geteuid() == 0) {
                 // The parent is opened so that the other user can still reach the folder by its
                 // path. Only the effective user changes; the real one stays root, which is what
                 // allows the way back.
                 fs::permissions(project.parent_path(), fs::perms::all);
                 ASSERT_EQ(::seteuid(65534), 0);
             }
         },
         [&project] {
             // Asks for the real user, because the effective one is no longer 0 at this point.
             if (::getuid() == 0) {
                 ASSERT_EQ(::seteuid(0), 0);
             }
             fs::permissions(project, fs::perms::owner_all);
         }},
        {"removed folder", [&project] { fs::remove_all(project); },
         [&project] {
             // A new folder of the same name is not the one the process stood in, so the working
             // directory has to be set again before a relative name works.
             fs::create_directory(project);
             fs::current_path(project);
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fs::create_directory(project);
        // The window uses default.txt relative to the working directory, so this has to come
        // before the start.
        fs::current_path(project);
        start(kExampleFile);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box(1)->setFocus();
        // With everything selected, the first key replaces the 300 and leaves "3"; the next two
        // make it 30 and 306.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);

        fault.arrange();
        for (const char key : {'3', '0', '6'}) {
            // The focus widget is asked for again at each key. A notice that took the focus would
            // receive the key, and the box would end up short of it.
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        EXPECT_EQ(box(1)->text(), QStringLiteral("306")) << "every key reached the box";
        EXPECT_EQ(QApplication::focusWidget(), box(1));
        // The structure's order is not the file's: d comes before A's and fc before fy. The same
        // section reads 306,50,1000,450,2000 and 400,25 in default.txt.
        const auto result = analyseSection(SectionParameters{306, 50, 450, 1000, 2000, 25, 400});
        ASSERT_TRUE(result.has_value());
        const std::string separator = QLocale::system().decimalPoint().toStdString();
        EXPECT_EQ(shownMoment(), QString::fromStdString(formatMoment(result->Mn, separator)))
            << "the result of 306";
        EXPECT_TRUE(notice().has_value()) << "the fault is told";
        EXPECT_EQ(window->windowTitle(), kCaption + " - not saved");

        fault.mend();
        // Two keys, two saves: 30 and then 306. The file is compared only after the second, which
        // brings the text back to what it was.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), '6');
        EXPECT_EQ(notice(), std::nullopt) << "the next save that succeeds takes the notice away";
        EXPECT_EQ(window->windowTitle(), kCaption);
        EXPECT_EQ(savedFile(), "306,50,1000,450,2000\r\n400,25\r\n");
        // The window goes while its folder still exists, as it syncs the directory at the end. The
        // test then steps out of the folder before removing it, and the next fault finds a clean
        // start.
        window.reset();
        fs::current_path(directory.path());
        fs::remove_all(project);
    }
}

// A sync of the directory makes the saves survive a power cut; it waits for a pause in typing
// and never follows a keystroke, and the last saves are synced when the window goes.
TEST_F(WindowTest, SavesAreMadeDurableWhenTypingPausesAndAtTheEnd) {
    start(kExampleFile);
    // Read after the start, so that only syncs from here on are counted. Counts are compared with
    // this value because the counter belongs to the process, not to the window.
    const long before = platform::directorySyncCount();
    // Two keys are two saves, with the sync still to come.
    QTest::keyClicks(box(1), "12");
    EXPECT_EQ(platform::directorySyncCount(), before) << "no keystroke waits for a sync";
    auto* pause = window->findChild<QTimer*>(QStringLiteral("directorySync"));
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isActive());
    EXPECT_EQ(pause->interval(), 1000);

    // The pause, brought forward.
    pause->setInterval(0);
    // start() on a running timer begins it anew with the interval just set, so the sync comes at
    // the next turn of the event loop and the test need not wait a second.
    pause->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform::directorySyncCount() == before + 1; }));
    EXPECT_EQ(platform::directorySyncCount(), before + 1) << "one sync for both saves";

    // Back to a full second, so that the sync after the next key is still pending when the window
    // is destroyed.
    pause->setInterval(1000);
    QTest::keyClick(box(1), '3');
    EXPECT_EQ(platform::directorySyncCount(), before + 1);
    // The pending sync cannot come from the timer any more, so the one counted next is made by the
    // window's end.
    window.reset();
    EXPECT_EQ(platform::directorySyncCount(), before + 2) << "the last save is synced at the end";
}

TEST_F(WindowTest, FailedSaveIsToldOncePerStreakAndShownUntilASaveSucceeds) {
    start(kExampleFile);
    QLineEdit* width = box(1);
    // From here to the next remove, a directory blocks the file's name and every save fails.
    std::filesystem::remove("default.txt");
    std::filesystem::create_directory("default.txt");

    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(shownMoment(), moment("213", "03")) << "the result shows all the same";
    EXPECT_EQ(window->windowTitle(), kCaption + " - not saved");
    // The same section is saved directly, which fails for the same reason and gives the message
    // the notice must begin with.
    const std::optional<StorageError> problem =
        saveData(SectionParameters{30, 50, 450, 1000, 2000, 25, 400});
    ASSERT_TRUE(problem.has_value());
    ASSERT_TRUE(notice().has_value());
    EXPECT_TRUE(notice()->startsWith(QString::fromStdString(problem->message())));
    closeNotice();

    // The second failure of the same streak. The closed notice stays closed, and only the title
    // goes on telling that the section is not saved.
    QTest::keyClick(width, '0');
    EXPECT_EQ(notice(), std::nullopt) << "told once, not on every keystroke";
    EXPECT_EQ(window->windowTitle(), kCaption + " - not saved");

    std::filesystem::remove("default.txt");
    // The box holds 300 again after the last key, so this makes 3001. The save succeeds and ends
    // the streak, which is why the next failure is told anew.
    QTest::keyClick(width, '1');
    EXPECT_EQ(window->windowTitle(), kCaption);
    EXPECT_EQ(savedFile(), "3001,50,1000,450,2000\r\n400,25\r\n");

    std::filesystem::remove("default.txt");
    std::filesystem::create_directory("default.txt");
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_TRUE(notice().has_value()) << "a new streak is told again";
    std::filesystem::remove("default.txt");
    // This time the notice is left open, so its going is the work of the successful save and not
    // of its button.
    QTest::keyClick(width, '2');
    EXPECT_EQ(notice(), std::nullopt) << "the notice goes with the next save that succeeds";
}

} // namespace
