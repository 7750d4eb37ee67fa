#include "screen_placement.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A start that keeps a length within the available span, as near the start asked for as it can.
int within(int start, int length, int spanStart, int spanLength) {
    return std::max(std::min(start, spanStart + spanLength - length), spanStart);
}

} // namespace

QPoint placedOnScreen(const QRect& design, const QRect& available) {
    return {within(design.x(), design.width(), available.x(), available.width()),
            within(design.y(), design.height(), available.y(), available.height())};
}

namespace {

// One-past-the-end edges, which keep the arithmetic free of QRect's inclusive right and bottom.
int endX(const QRect& rect) {
    return rect.x() + rect.width();
}
int endY(const QRect& rect) {
    return rect.y() + rect.height();
}

long long coveredArea(const QRect& place, const QList<QRect>& parts) {
    long long area = 0;
    for (const QRect& part : parts) {
        const QRect covered = place.intersected(part);
        area += static_cast<long long>(covered.width()) * covered.height();
    }
    return area;
}

} // namespace

QRect placedBeside(const BesideRequest& request) {
    const QRect& room = request.available;
    const QRect& other = request.other;
    const QSize least = request.least.boundedTo(room.size());
    const QSize size = request.wanted.expandedTo(least).boundedTo(room.size());
    const int gap = kGapBeside;

    const int right = endX(room) - (endX(other) + gap);
    if (right >= least.width()) {
        const int width = std::min(size.width(), right);
        return {endX(other) + gap, within(other.y(), size.height(), room.y(), room.height()), width,
                size.height()};
    }
    const int left = other.x() - gap - room.x();
    if (left >= least.width()) {
        const int width = std::min(size.width(), left);
        return {other.x() - gap - width, within(other.y(), size.height(), room.y(), room.height()),
                width, size.height()};
    }
    const int below = endY(room) - (endY(other) + gap);
    if (below >= least.height()) {
        const int height = std::min(size.height(), below);
        return {within(other.x(), size.width(), room.x(), room.width()), endY(other) + gap,
                size.width(), height};
    }

    // No side has room: every size between the least and the wanted one is tried against the
    // edges of the screen and of the parts to keep in view, the window starting or ending there.
    const std::array<QSize, 4> sizes{size, QSize(least.width(), size.height()),
                                     QSize(size.width(), least.height()), least};
    QRect best;
    long long bestCovered = -1;
    for (const QSize& candidate : sizes) {
        std::vector<int> xs{endX(other) + gap, other.x() - gap - candidate.width(), room.x(),
                            endX(room) - candidate.width()};
        std::vector<int> ys{other.y(), endY(other) + gap, other.y() - gap - candidate.height(),
                            room.y(), endY(room) - candidate.height()};
        for (const QRect& part : request.keepInView) {
            xs.push_back(endX(part) + gap);
            xs.push_back(part.x() - gap - candidate.width());
            ys.push_back(endY(part) + gap);
            ys.push_back(part.y() - gap - candidate.height());
        }
        for (const int x : xs) {
            for (const int y : ys) {
                const QRect place(within(x, candidate.width(), room.x(), room.width()),
                                  within(y, candidate.height(), room.y(), room.height()),
                                  candidate.width(), candidate.height());
                const long long covered = coveredArea(place, request.keepInView);
                // Ties go to the larger window, then to the first tried: beside, at the right.
                const bool larger = static_cast<long long>(place.width()) * place.height() >
                                    static_cast<long long>(best.width()) * best.height();
                if (bestCovered < 0 || covered < bestCovered ||
                    (covered == bestCovered && larger)) {
                    best = place;
                    bestCovered = covered;
                }
            }
        }
    }
    return best;
}
