// The window at font DPIs from 96 to 192 and at a large scale factor: every text shows whole in
// the label the design gives it, the geometry stays the design's, and the window stays on the
// screen. CTest runs this program once per setting, which RCBEAM_FIT_SETTING names: a font DPI
// ("144") with the toolkit's own scaling off, so that fonts grow and the pixels do not, or
// "scale2", a scale factor of 2 on a screen 1280 pixels wide.

#include "font_fitting.h"
#include "formPersegi.h"
#include "private_folders.h"
#include "scratch_directory.h"
#include "screen_placement.h"
#include "section.h"
#include "section_records.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

QByteArray setting() {
    const QByteArray named = qgetenv("RCBEAM_FIT_SETTING");
    return named.isEmpty() ? QByteArray("96") : named;
}

QString text(Condition condition) {
    const std::string_view view = conditionText(condition);
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

constexpr int kMargin = 40;
// The size below which the fitting gives up, as it states it.
constexpr qreal kSmallestPixelsInTest = 6;

// The pixels of ink that text, drawn where label draws it but without the label's edges to
// clip it, puts outside room (in the label's coordinates): what the real label cuts off.
int inkOutside(const QLabel& label, const QString& shown, const QRect& room) {
    QImage image(label.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(label.font());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(label.contentsRect().translated(kMargin, kMargin)),
                         static_cast<int>(label.alignment()) | Qt::TextDontClip, shown);
    }
    const QRect inside = room.translated(kMargin, kMargin);
    int outside = 0;
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink;
                outside += inside.contains(x, y) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(ink, 0) << "nothing drawn of " << shown.toStdString();
    return outside;
}

// Whether the label, as it really draws itself, has ink on the outermost rows or columns of its
// contents: where a glyph runs into the edge and is cut. Under the pointer the result labels lay
// their text out as a selectable document, which inkOutside does not imitate. Left-aligned text
// starts on the left edge by design.
bool inkOnTheEdges(QLabel& label) {
    const QImage image = label.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QColor back = label.palette().color(QPalette::Window);
    const QRect contents = label.contentsRect();
    const QRect edges(QPoint(qRound(contents.left() * ratio), qRound(contents.top() * ratio)),
                      QPoint(qRound((contents.right() + 1) * ratio) - 1,
                             qRound((contents.bottom() + 1) * ratio) - 1));
    const auto ink = [&](int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return std::abs(qGray(pixel.rgb()) - qGray(back.rgb())) > 96;
    };
    for (int x = edges.left(); x <= edges.right(); ++x) {
        if (ink(x, edges.top()) || ink(x, edges.bottom())) {
            return true;
        }
    }
    for (int y = edges.top(); y <= edges.bottom(); ++y) {
        if ((!(label.alignment() & Qt::AlignLeft) && ink(edges.left(), y)) ||
            ink(edges.right(), y)) {
            return true;
        }
    }
    return false;
}

// The two ways a result label lays out its text: a plain line, and, from a press that may start
// a selection, a document.
enum class Layout { Line, Document };
constexpr std::array<Layout, 2> kLayouts{Layout::Line, Layout::Document};

const char* nameOf(Layout layout) {
    return layout == Layout::Line ? "plain line" : "document";
}

class FitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
        window = std::make_unique<formPersegi>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <class Widget>
    Widget* control(const QString& name) const {
        auto* widget = window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLabel* label(int number) const {
        return control<QLabel>(QStringLiteral("Label%1").arg(number));
    }
    QLineEdit* box(int number) const {
        return control<QLineEdit>(QStringLiteral("Text%1").arg(number));
    }
    // A press without a drag selects nothing, so its release makes a plain line again.
    static void layOut(Layout layout, QLabel& result) {
        if (layout == Layout::Document) {
            QTest::mousePress(&result, Qt::LeftButton, {}, result.rect().center());
        } else if (result.textInteractionFlags() != Qt::NoTextInteraction) {
            QTest::mouseRelease(&result, Qt::LeftButton, {}, result.rect().center());
        }
        ASSERT_EQ(result.textInteractionFlags() != Qt::NoTextInteraction,
                  layout == Layout::Document)
            << nameOf(layout);
    }

    ScratchDirectory directory;
    std::unique_ptr<formPersegi> window;
};

TEST_F(FitTest, RunsAtTheSettingItWasGiven) {
    if (setting() == "scale2") {
        EXPECT_EQ(window->devicePixelRatio(), 2);
        EXPECT_EQ(label(1)->logicalDpiY(), 96);
    } else {
        EXPECT_EQ(window->devicePixelRatio(), 1);
        EXPECT_EQ(label(1)->logicalDpiY(), setting().toInt());
    }
}

TEST_F(FitTest, GeometryStaysAsDesigned) {
    EXPECT_EQ(window->size(), QSize(427, 328));
    EXPECT_EQ(control<QGroupBox>("Frame3")->geometry(), QRect(238, 238, 180, 85));
    EXPECT_EQ(label(7)->geometry(), QRect(30, 42, 40, 13));
    EXPECT_EQ(label(8)->geometry(), QRect(14, 21, 155, 36));
    EXPECT_EQ(label(9)->geometry(), QRect(14, 63, 155, 15));
    EXPECT_EQ(box(5)->geometry(), QRect(80, 121, 89, 19));
}

TEST_F(FitTest, EveryCaptionShowsWholeLeftOfItsBox) {
    for (int number = 1; number <= 7; ++number) {
        QLabel* caption = label(number);
        SCOPED_TRACE(caption->text().toStdString());
        QRect room = caption->rect();
        room.setRight(std::min(room.right(), box(number)->x() - caption->x() - 1));
        EXPECT_EQ(inkOutside(*caption, caption->text(), room), 0);
    }
}

TEST_F(FitTest, EveryConditionAndNoticeShowsWhole) {
    QLabel* condition = label(9);
    const QStringList texts{text(Condition::UnderReinforced),       text(Condition::OverReinforced),
                            text(Condition::BothYielding),          text(Condition::OneYields),
                            "No result: b and fc must not be zero", "No result for these values",
                            "Could not read default.txt",           "No section yet: type one",
                            "A's (mm2): value out of range",        "fc (MPa): value out of range"};
    for (const QString& shown : texts) {
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(inkOutside(*condition, shown, condition->contentsRect()), 0);
        condition->setText(shown);
        for (const Layout layout : kLayouts) {
            layOut(layout, *condition);
            EXPECT_FALSE(inkOnTheEdges(*condition)) << nameOf(layout);
        }
        layOut(Layout::Line, *condition);
    }
}

// Sections whose moments run from none to ten digits before the point.
TEST_F(FitTest, EveryMomentShowsWhole) {
    struct Section {
        const char* name;
        std::array<const char*, 7> values;
        int shortestText;
    };
    const std::array<Section, 5> sections{{
        {"example", {"300", "50", "1000", "450", "2000", "400", "25"}, 6},
        {"no result", {"", "50", "1000", "450", "2000", "400", "25"}, 5},
        {"negative", {"300", "50", "1000", "-5", "2000", "400", "25"}, 6},
        {"deep", {"3000", "50", "10000", "4500", "20000", "400", "25"}, 8},
        {"huge", {"300000", "50", "100000", "450000", "2000000", "400", "25"}, 10},
    }};
    QLabel* moment = label(8);
    for (const Section& section : sections) {
        SCOPED_TRACE(section.name);
        for (int number = 1; number <= 7; ++number) {
            box(number)->setText(QString::fromLatin1(section.values[number - 1]));
        }
        EXPECT_GE(moment->text().size(), section.shortestText) << moment->text().toStdString();
        EXPECT_EQ(inkOutside(*moment, moment->text(), moment->contentsRect()), 0)
            << moment->text().toStdString();
        for (const Layout layout : kLayouts) {
            layOut(layout, *moment);
            EXPECT_FALSE(inkOnTheEdges(*moment))
                << moment->text().toStdString() << ", " << nameOf(layout);
        }
        layOut(Layout::Line, *moment);
    }
}

// A result's font never depends on the pointer, and a pointer that only crosses a result, as it
// does on its way to the boxes, leaves every pixel of it as it was.
TEST_F(FitTest, TheResultsStayPutAsThePointerCrossesThem) {
    const std::array<std::array<const char*, 7>, 3> sections{{
        {"300", "50", "1000", "450", "2000", "400", "25"},
        {"", "50", "1000", "450", "2000", "400", "25"},
        {"300000", "50", "100000", "450000", "2000000", "400", "25"},
    }};
    for (const std::array<const char*, 7>& values : sections) {
        for (int number = 1; number <= 7; ++number) {
            box(number)->setText(QString::fromLatin1(values[number - 1]));
        }
        for (QLabel* result : {label(8), label(9)}) {
            SCOPED_TRACE(result->text().toStdString());
            QTest::mouseMove(box(1), box(1)->rect().center());
            const QFont font = result->font();
            const QImage elsewhere = result->grab().toImage();
            QTest::mouseMove(result, result->rect().center());
            EXPECT_EQ(result->grab().toImage(), elsewhere);
            layOut(Layout::Document, *result);
            EXPECT_EQ(result->font(), font);
            layOut(Layout::Line, *result);
        }
    }
}

// The search over sizes finds the size that walking down from the full size a quarter point at
// a time finds, at this setting, for the window's own labels and texts.
TEST_F(FitTest, SearchFindsTheSizeOfAWalkFromTheTop) {
    std::vector<LabelTexts> captions;
    for (int number = 1; number <= 7; ++number) {
        captions.push_back({label(number), {label(number)->text()}});
    }
    const std::vector<std::vector<LabelTexts>> uses{
        captions,
        {{label(8), {"--.--", "-00.00", "12345.67", "-1234567890.12"}, true}},
        {{label(9),
          {text(Condition::UnderReinforced), text(Condition::BothYielding),
           "No result for these values", "A's (mm2): value out of range"},
          true}},
    };
    for (const qreal full : {6.0, 8.0, 9.0, 14.25, 20.0, 31.5}) {
        for (const std::vector<LabelTexts>& use : uses) {
            SCOPED_TRACE(use.front().label->objectName().toStdString() + " from " +
                         std::to_string(full));
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            font.setPointSizeF(full);
            qreal walked = kSmallestPixelsInTest * 72 / use.front().label->logicalDpiY();
            for (qreal size = full; size > walked; size -= 0.25) {
                font.setPointSizeF(size);
                if (allFit(font, use)) {
                    walked = size;
                    break;
                }
            }
            font.setPointSizeF(full);
            EXPECT_EQ(fontFittingLabels(font, use).pointSizeF(), walked);
        }
    }
}

TEST(InstalledFamilies, KeepTheInstalledInTheirOrderOrTheWholeListWhereNoneIs) {
    const QStringList installed = QFontDatabase::families();
    ASSERT_GE(installed.size(), 2);
    const QString missing = QStringLiteral("No Such Family 4e1f");
    const QString first = installed.front();
    const QString last = installed.back();
    EXPECT_EQ(installedFamilies({missing, last, missing, first}), QStringList({last, first}));
    // Font names are matched without regard to case, as the toolkit matches them.
    const auto lettered =
        std::find_if(installed.begin(), installed.end(),
                     [](const QString& family) { return family != family.toUpper(); });
    ASSERT_NE(lettered, installed.end());
    EXPECT_EQ(installedFamilies({missing, lettered->toUpper()}),
              QStringList({lettered->toUpper()}));
    EXPECT_EQ(installedFamilies({missing, QStringLiteral("Nor This One")}),
              QStringList({missing, QStringLiteral("Nor This One")}));
}

TEST_F(FitTest, BoxesAndFrameTitlesHoldTheirText) {
    for (int number = 1; number <= 7; ++number) {
        EXPECT_LE(box(number)->fontMetrics().height(), box(number)->height() - 4) << number;
    }
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        EXPECT_LT(frame->fontMetrics().horizontalAdvance(frame->title()), frame->width() - 16)
            << frame->title().toStdString();
        // The title stands above the first row of controls.
        EXPECT_LE(frame->fontMetrics().height(), 18) << frame->title().toStdString();
    }
}

TEST_F(FitTest, TheWindowStaysOnTheAvailableScreen) {
    const QRect design(233, 175, 427, 328);
    const QRect available = window->screen()->availableGeometry();
    const QRect placed = window->geometry();
    EXPECT_EQ(placed.size(), design.size());
    if (available.contains(design)) {
        EXPECT_EQ(placed, design);
    } else if (available.width() >= design.width() && available.height() >= design.height()) {
        EXPECT_TRUE(available.contains(placed));
    } else {
        EXPECT_EQ(placed.topLeft(), available.topLeft());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (setting() == "scale2") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" RCBEAM_WIDE_SCREEN);
        qputenv("QT_SCALE_FACTOR", "2");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        qputenv("QT_FONT_DPI", setting());
    }
    usePrivateUserFolders();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
