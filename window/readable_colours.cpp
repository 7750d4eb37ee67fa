#include "readable_colours.h"

#include <array>
#include <cmath>

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

constexpr std::array<QPalette::ColorGroup, 3> kGroups{QPalette::Active, QPalette::Inactive,
                                                      QPalette::Disabled};

// Gives every group's role a colour readable on that group's back.
void makeReadable(QPalette& palette, QPalette::ColorRole role, QPalette::ColorRole back) {
    for (const QPalette::ColorGroup group : kGroups) {
        palette.setColor(group, role,
                         readableOn(palette.color(group, back), palette.color(group, role)));
    }
}

} // namespace

double contrastRatio(const QColor& one, const QColor& other) {
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& back, const QColor& wanted) {
    if (contrastRatio(back, wanted) >= kReadableContrast) {
        return wanted;
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(back, black) >= contrastRatio(back, white) ? black : white;
}

QPalette windowPalette(const QPalette& theme) {
    QPalette palette = theme;
    // The text colour of an active title bar, white in the standard scheme; of Qt's roles the
    // text on a highlight is the one that stands for the same thing.
    for (const QPalette::ColorGroup group : kGroups) {
        palette.setColor(group, QPalette::Window,
                         theme.color(QPalette::Active, QPalette::HighlightedText));
    }
    makeReadable(palette, QPalette::WindowText, QPalette::Window);
    // Some styles write frame titles in the text colour of fields rather than of windows; the
    // boxes get a palette of their own, so this reaches the titles alone.
    makeReadable(palette, QPalette::Text, QPalette::Window);
    return palette;
}

QPalette boxPalette(const QPalette& theme) {
    QPalette palette = theme;
    makeReadable(palette, QPalette::Text, QPalette::Base);
    makeReadable(palette, QPalette::HighlightedText, QPalette::Highlight);
    return palette;
}
