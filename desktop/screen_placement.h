#pragma once

#include <QPoint>
#include <QRect>

// Where a window of the design's size and position goes on a screen with the available area
// given: at the design's place where it fits, else moved just enough, first so that its right
// and bottom edges come back on screen, then so that its top-left corner does, which a window
// larger than the screen keeps in view.
[[nodiscard]] QPoint placedOnScreen(const QRect& design, const QRect& available);
