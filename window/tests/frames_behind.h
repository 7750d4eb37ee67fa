#pragma once

// For the window's tests. The boxes and the result labels paint their own back, over a picture
// of what their frame paints behind them; drawn with the frames painting behind them instead,
// the window must look the same to the pixel.

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <ostream>
#include <utility>
#include <vector>

struct FramesBehind {
    QImage image;
    std::size_t controlsThatPaintTheirBack = 0;
};

// The window as drawn with every control that paints its own back letting its frame paint
// behind it instead, in the colours that its frame gives it; the controls are then put back.
inline FramesBehind drawnWithFramesBehind(QWidget& window) {
    std::vector<std::pair<QWidget*, QPalette>> filled;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->autoFillBackground() && !control->isWindow()) {
            filled.emplace_back(control, control->palette());
            QPalette colours = control->palette();
            const QPalette::ColorRole role = control->backgroundRole();
            colours.setBrush(role, control->parentWidget()->palette().brush(role));
            control->setPalette(colours);
            control->setAutoFillBackground(false);
        }
    }
    FramesBehind drawn{window.grab().toImage(), filled.size()};
    for (const auto& [control, colours] : filled) {
        control->setPalette(colours);
        control->setAutoFillBackground(true);
    }
    return drawn;
}

// The smallest rectangle that holds every pixel where the two images differ.
inline QRect differingPixels(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) {
        return one.rect().united(other.rect());
    }
    QRect differing;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                differing |= QRect(x, y, 1, 1);
            }
        }
    }
    return differing;
}

// So that a failing comparison names the rectangle.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
         << rect.height() << ")";
}
