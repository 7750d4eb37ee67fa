#include "screen_placement.h"

#include <algorithm>

QPoint placedOnScreen(const QRect& design, const QRect& available) {
    const int x = std::max(std::min(design.x(), available.x() + available.width() - design.width()),
                           available.x());
    const int y = std::max(
        std::min(design.y(), available.y() + available.height() - design.height()), available.y());
    return {x, y};
}
