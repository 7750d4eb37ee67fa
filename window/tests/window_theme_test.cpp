// The window under light and dark themes: every text stands out from what is behind it by the
// contrast ratio that readable text needs, whether the theme is set before the window opens or
// switched while it runs.

#include "formPersegi.h"
#include "frames_behind.h"
#include "readable_colours.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct Theme {
    const char* name;
    QColor window, windowText, base, text, highlight, highlightedText;
};

void PrintTo(const Theme& theme, std::ostream* out) {
    *out << theme.name;
}

QPalette paletteOf(const Theme& theme) {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, theme.window);
    palette.setColor(QPalette::WindowText, theme.windowText);
    palette.setColor(QPalette::Base, theme.base);
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::ButtonText, theme.windowText);
    palette.setColor(QPalette::Highlight, theme.highlight);
    palette.setColor(QPalette::HighlightedText, theme.highlightedText);
    return palette;
}

// The strongest contrast with back of any pixel in area of the window as drawn: that of the
// text's own colour where the strokes are wide enough to reach it.
double strongestContrast(const QImage& image, const QRect& area, const QColor& back) {
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), back));
        }
    }
    return strongest;
}

class ThemeTest : public ::testing::TestWithParam<Theme> {
protected:
    void SetUp() override { ASSERT_TRUE(writeBytes("default.txt", kExampleFile)); }
    void TearDown() override {
        window.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    void start() {
        window = std::make_unique<formPersegi>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The first edit lays the frames' pictures under the controls; this one leaves the
        // section as it was.
        auto* width = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QTest::keyClick(width, Qt::Key_0);
        QTest::keyClick(width, Qt::Key_Backspace);
        QApplication::processEvents();
    }

    void expectReadable() {
        const QColor back = window->palette().color(QPalette::Window);
        EXPECT_EQ(back, QApplication::palette().color(QPalette::HighlightedText));
        for (QLabel* label : window->findChildren<QLabel*>()) {
            EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), back),
                      kReadableContrast)
                << label->objectName().toStdString();
        }
        for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            const QColor title = QColor::fromRgba(static_cast<QRgb>(
                frame->style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, frame)));
            EXPECT_GE(contrastRatio(title, back), kReadableContrast)
                << frame->objectName().toStdString();
            EXPECT_GE(contrastRatio(frame->palette().color(QPalette::WindowText), back),
                      kReadableContrast)
                << frame->objectName().toStdString();
        }
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            const QPalette& colours = box->palette();
            EXPECT_GE(contrastRatio(colours.color(QPalette::Text), colours.color(QPalette::Base)),
                      kReadableContrast)
                << box->objectName().toStdString();
            EXPECT_GE(contrastRatio(colours.color(QPalette::HighlightedText),
                                    colours.color(QPalette::Highlight)),
                      kReadableContrast)
                << box->objectName().toStdString();
        }

        // As drawn, the moment, the condition, a caption, a frame title and a box's text show
        // in those colours: the thin strokes of small text never quite reach the full colour.
        const double drawn = 0.9 * kReadableContrast;
        const QImage image = window->grab().toImage();
        const auto inWindow = [&](const char* name) {
            auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
            return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        };
        EXPECT_GE(strongestContrast(image, inWindow("Label8").adjusted(2, 2, -2, -2), back),
                  kReadableContrast);
        EXPECT_GE(strongestContrast(image, inWindow("Label9"), back), drawn);
        EXPECT_GE(strongestContrast(image, inWindow("Label1"), back), drawn);
        const QRect frame = inWindow("Frame1");
        EXPECT_GE(strongestContrast(image, QRect(frame.x() + 4, frame.y(), 50, 14), back), drawn)
            << "title of Frame1";
        // The result labels paint their own back, which must be the one their frame gives
        // them, or they would stand out as patches.
        const QPoint insideFrame = inWindow("Frame3").topLeft() + QPoint(8, 60);
        for (const char* name : {"Label8", "Label9"}) {
            EXPECT_EQ(image.pixelColor(inWindow(name).topRight() + QPoint(-2, 2)).name(),
                      image.pixelColor(insideFrame).name())
                << name;
        }
        // The boxes paint their own back too. With every frame painting behind its controls
        // instead, and the controls' colours as their frame gives them, not one pixel of the
        // window may differ.
        const FramesBehind framesBehind = drawnWithFramesBehind(*window);
        EXPECT_EQ(framesBehind.controlsThatPaintTheirBack, 9U)
            << "the seven boxes and the two result labels";
        EXPECT_EQ(differingPixels(framesBehind.image, image), QRect());
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        EXPECT_GE(strongestContrast(image, inWindow("Text1").adjusted(3, 3, -3, -3),
                                    box->palette().color(QPalette::Base)),
                  drawn)
            << "text of Text1";
    }

    std::unique_ptr<formPersegi> window;
    ScratchDirectory directory;
};

TEST_P(ThemeTest, EveryTextIsReadableOnItsBackWhenTheWindowOpens) {
    QApplication::setPalette(paletteOf(GetParam()));
    start();
    expectReadable();
}

TEST_P(ThemeTest, EveryTextIsReadableOnItsBackAfterTheThemeIsSwitched) {
    start();
    QApplication::setPalette(paletteOf(GetParam()));
    // The toolkit tells top-level windows of the change through their event queue.
    QApplication::processEvents();
    expectReadable();
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeTest,
    ::testing::Values(
        Theme{"Standard", "#efefef", "#000000", "#ffffff", "#000000", "#308cc6", "#ffffff"},
        // A dark scheme whose highlighted text is light: the design's back colour is then
        // light, under the theme's light text.
        Theme{"DarkLightHighlightedText", "#353535", "#eeeeec", "#2d2d2d", "#eeeeec", "#15539e",
              "#eeeeec"},
        Theme{"DarkBlackHighlightedText", "#353535", "#ffffff", "#191919", "#ffffff", "#2a82da",
              "#000000"},
        Theme{"MidGrey", "#606060", "#8a8a8a", "#707070", "#909090", "#808080", "#777777"},
        Theme{"PaleBoxText", "#efefef", "#000000", "#eeeeec", "#d0d0d0", "#308cc6", "#ffffff"}),
    [](const ::testing::TestParamInfo<Theme>& info) { return std::string(info.param.name); });

} // namespace
