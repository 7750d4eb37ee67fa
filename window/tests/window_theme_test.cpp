// The window under light and dark themes: every text's colour stands out from its back by the
// contrast ratio that readable text needs, whether the theme is set before the window opens or
// switched while it runs, and the text is drawn in that colour. CTest runs these once under
// DejaVu alone and once under Noto alone (fonts/), and tells each run the family it is given.

#include "formPersegi.h"
#include "frames_behind.h"
#include "readable_colours.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>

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

// The colour groups a window is drawn in as it gains and loses the focus.
constexpr std::array<QPalette::ColorGroup, 2> kShownGroups{QPalette::Active, QPalette::Inactive};

std::string nameOf(const QObject& object, QPalette::ColorGroup group) {
    return object.objectName().toStdString() +
           (group == QPalette::Active ? " (active)" : " (inactive)");
}

// The colour in which the style writes frame's title when the window is drawn in group.
QColor titleColour(QGroupBox& frame, QPalette::ColorGroup group) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.palette.setCurrentColorGroup(group);
    return QColor::fromRgba(static_cast<QRgb>(
        frame.style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, &frame)));
}

// What control paints itself, its back included but none of its children.
QImage drawnAlone(QWidget& control) {
    const qreal scale = control.devicePixelRatioF();
    QImage image(control.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The pixels that control writes in the colour of one role of its palette.
struct Written {
    QRect area;                  // the rectangle that holds them
    std::map<QRgb, int> colours; // how many of them are in each colour
};

// Control is drawn twice with its font unsmoothed: as it is, and with role set to hidden, the
// colour of the text's back, so that what it writes with role vanishes; the pixels that differ
// are those it wrote. Unsmoothed, each of them is wholly the colour it was written in, whatever
// the font and however thin its strokes, where the pixels of smoothed strokes only come near it,
// by as much as the font's strokes are wide. Control is left as it was.
Written writtenWith(QWidget& control, QPalette::ColorRole role, const QColor& hidden) {
    const QFont font = control.font();
    const bool ownFont = control.testAttribute(Qt::WA_SetFont);
    const QPalette colours = control.palette();
    const bool ownColours = control.testAttribute(Qt::WA_SetPalette);
    QFont unsmoothed = font;
    unsmoothed.setStyleStrategy(QFont::NoAntialias);
    control.setFont(unsmoothed);
    const QImage shown = drawnAlone(control);
    QPalette hiding = colours;
    hiding.setColor(role, hidden);
    control.setPalette(hiding);
    const QImage vanished = drawnAlone(control);
    // A palette or font never set on the control itself is inherited again.
    control.setPalette(ownColours ? colours : QPalette());
    control.setFont(ownFont ? font : QFont());

    Written written;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != vanished.pixel(x, y)) {
                written.area |= QRect(x, y, 1, 1);
                ++written.colours[shown.pixel(x, y)];
            }
        }
    }
    return written;
}

// A text, not just the line of a text cursor, and every pixel of it in colour.
void expectText(const Written& written, const QColor& colour, const std::string& what) {
    EXPECT_GE(written.area.width(), 3)
        << what << ": no text written in " << colour.name().toStdString();
    EXPECT_GE(written.area.height(), 3)
        << what << ": no text written in " << colour.name().toStdString();
    for (const auto& [pixel, count] : written.colours) {
        EXPECT_EQ(QColor(pixel).name(), colour.name()) << what << ": " << count << " pixels";
    }
}

// How many of image's pixels in area are colour.
int pixelsIn(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

class ThemedWindow : public ::testing::Test {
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

    std::unique_ptr<formPersegi> window;
    ScratchDirectory directory;
};

// Each run is given fonts of one family alone, and told which, so that a set-up that is not in
// force, or whose fonts are missing, fails here rather than leave the other tests to run under
// whatever fonts the machine has.
TEST_F(ThemedWindow, IsWrittenInTheFamilyOfItsFontSetUp) {
    const QString family = qEnvironmentVariable("RCBEAM_FONT_FAMILY");
    if (family.isEmpty()) {
        GTEST_SKIP() << "RCBEAM_FONT_FAMILY names no family; CTest runs these with one";
    }
    ASSERT_TRUE(QFontDatabase::families().contains(family))
        << family.toStdString() << " is not installed, or FONTCONFIG_FILE is not in force";
    start();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(control) != nullptr ||
            qobject_cast<QLineEdit*>(control) != nullptr ||
            qobject_cast<QGroupBox*>(control) != nullptr) {
            EXPECT_EQ(QFontInfo(control->font()).family().toStdString(), family.toStdString())
                << control->objectName().toStdString();
        }
    }
}

class ThemeTest : public ThemedWindow, public ::testing::WithParamInterface<Theme> {
protected:
    void expectReadable() {
        expectReadableColours();
        expectPaintedBacks();
        expectWrittenInTheirColours();
    }

    // Every text's colour in the window's palettes, as the program made them of the theme,
    // against the back it is written on.
    void expectReadableColours() {
        for (const QPalette::ColorGroup group : kShownGroups) {
            EXPECT_EQ(window->palette().color(group, QPalette::Window),
                      QApplication::palette().color(QPalette::Active, QPalette::HighlightedText))
                << nameOf(*window, group);
            for (QLabel* label : window->findChildren<QLabel*>()) {
                const QPalette colours = label->palette();
                EXPECT_GE(contrastRatio(colours.color(group, QPalette::WindowText),
                                        colours.color(group, QPalette::Window)),
                          kReadableContrast)
                    << nameOf(*label, group);
            }
            for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
                const QColor back = frame->palette().color(group, QPalette::Window);
                EXPECT_GE(contrastRatio(titleColour(*frame, group), back), kReadableContrast)
                    << nameOf(*frame, group);
                EXPECT_GE(contrastRatio(frame->palette().color(group, QPalette::WindowText), back),
                          kReadableContrast)
                    << nameOf(*frame, group);
            }
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                const QPalette colours = box->palette();
                EXPECT_GE(contrastRatio(colours.color(group, QPalette::Text),
                                        colours.color(group, QPalette::Base)),
                          kReadableContrast)
                    << nameOf(*box, group);
                EXPECT_GE(contrastRatio(colours.color(group, QPalette::HighlightedText),
                                        colours.color(group, QPalette::Highlight)),
                          kReadableContrast)
                    << nameOf(*box, group);
            }
        }
    }

    void expectPaintedBacks() {
        const QImage image = window->grab().toImage();
        const auto inWindow = [&](const char* name) {
            auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
            return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        };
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
    }

    // Every text is drawn in the colour its palette gives it, the one found readable above, and
    // a box's on the Base it was found readable on.
    void expectWrittenInTheirColours() {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            ASSERT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();
            const QPalette colours = label->palette();
            expectText(writtenWith(*label, QPalette::WindowText, colours.color(QPalette::Window)),
                       colours.color(QPalette::WindowText), label->objectName().toStdString());
        }
        for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
            // The style writes the title in one of the two colours found readable above.
            const QColor back = frame->palette().color(QPalette::Window);
            const std::string what = frame->objectName().toStdString() + "'s title";
            const Written inWindowText = writtenWith(*frame, QPalette::WindowText, back);
            const Written inText = writtenWith(*frame, QPalette::Text, back);
            if (inWindowText.area.isEmpty()) {
                expectText(inText, frame->palette().color(QPalette::Text), what);
            } else {
                EXPECT_TRUE(inText.area.isEmpty()) << what << " in two colours";
                expectText(inWindowText, frame->palette().color(QPalette::WindowText), what);
            }
        }
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            ASSERT_FALSE(box->text().isEmpty()) << box->objectName().toStdString();
            const QPalette colours = box->palette();
            const QColor base = colours.color(QPalette::Base);
            expectText(writtenWith(*box, QPalette::Text, base), colours.color(QPalette::Text),
                       box->objectName().toStdString());
            // Inside its border the box is filled with its Base, all but the text.
            const QImage drawn = drawnAlone(*box);
            const QRect inside = drawn.rect().adjusted(3, 3, -3, -3);
            EXPECT_GT(2 * pixelsIn(drawn, inside, base), inside.width() * inside.height())
                << box->objectName().toStdString();
        }
        // Selected, a box's text is written in the colour of selected text, on the highlight.
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        box->selectAll();
        const QPalette colours = box->palette();
        expectText(writtenWith(*box, QPalette::HighlightedText, colours.color(QPalette::Highlight)),
                   colours.color(QPalette::HighlightedText), "selected text of Text1");
        box->deselect();
    }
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
