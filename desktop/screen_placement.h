#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of the design's size and position goes on a screen with the available area
// given: at the design's place where it fits, else moved just enough, first so that its right
// and bottom edges come back on screen, then so that its top-left corner does, which a window
// larger than the screen keeps in view.
[[nodiscard]] QPoint placedOnScreen(const QRect& design, const QRect& available);

// What a window that opens beside another asks of the screen, every size and place with the
// windows' frames: the size it would like, the least it can be shrunk to, the other window, the
// parts of the other window that must stay in view, and the screen's available area.
struct BesideRequest {
    QSize wanted;
    QSize least;
    QRect other;
    QList<QRect> keepInView;
    QRect available;
};

// The space left between the two windows.
inline constexpr int kGapBeside = 8;

// Where the window goes and how large it is: to the right of the other window, else to its left,
// else below it, the first side that has room for its least size, narrowed or lowered to the
// room there; on a screen with room on no side, the place and size, between the least and the
// wanted, that cover the least of the parts to keep in view (the other window itself may be
// covered). Always within the available area where the least size fits in it, never larger.
[[nodiscard]] QRect placedBeside(const BesideRequest& request);
