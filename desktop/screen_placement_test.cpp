/*
 * Compares the places computed for a window on a screen, and for a window beside another, with
 * expected rectangles. The table tests walk their rows through the function under test and print
 * the row's name on a failure, so one wrong row does not hide the rest. The tests of a window
 * beside another take the main window's frame and parts from mainWindowAt and also require the
 * result to lie within the available area.
 */
#include "screen_placement.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Placement {
    const char* name;
    QRect available;
    QPoint expected;
};

// The design ends at 233 + 427 = 660 and 175 + 328 = 503, which the second row's screen just
// holds. On 640 by 400 the place becomes 640 - 427 = 213 and 400 - 328 = 72.
TEST(PlacedOnScreen, KeepsTheDesignsPlaceWhereItFitsAndMovesJustEnoughElsewhere) {
    const QRect design(233, 175, 427, 328);
    const std::array<Placement, 7> cases{{
        {"ordinary screen", {0, 0, 1920, 1080}, {233, 175}},
        {"just wide and tall enough", {0, 0, 660, 503}, {233, 175}},
        {"scale 2 on 1280 by 800", {0, 0, 640, 400}, {213, 72}},
        {"panel at the top", {0, 200, 1920, 880}, {233, 200}},
        {"second screen at the left", {-1280, 0, 1280, 1024}, {-427, 175}},
        {"smaller than the window", {0, 0, 400, 300}, {0, 0}},
        {"screen starting past the design's place", {300, 0, 800, 600}, {300, 175}},
    }};
    for (const Placement& row : cases) {
        EXPECT_EQ(placedOnScreen(design, row.available), row.expected) << row.name;
    }
}

} // namespace

namespace {

// A main window of the design's size at a place, with its seven boxes and two result labels
// where the design has them.
struct MainWindow {
    QRect frame;
    QList<QRect> parts;
};

// The offsets count from the frame's top left corner, so the parts move with the window.
MainWindow mainWindowAt(QPoint at) {
    MainWindow window{QRect(at, QSize(427, 328)), {}};
    for (const int y : {28, 53, 78, 103, 128, 186, 206}) {
        window.parts.append(QRect(at + QPoint(318, y), QSize(89, 19)));
    }
    window.parts.append(QRect(at + QPoint(252, 259), QSize(155, 36)));
    window.parts.append(QRect(at + QPoint(252, 301), QSize(155, 15)));
    return window;
}

struct Beside {
    const char* name;
    QPoint mainAt;
    QRect available;
    QRect expected;
};

// From x 233 the right side starts at 233 + 427 + 8 = 668 and leaves 612, enough for the least
// 560. From x 426 the right leaves 419 and the left 418, so the window goes below, at 175 + 328 +
// 8 = 511.
TEST(PlacedBeside, OpensToTheRightElseLeftElseBelowElseCoveringTheLeast) {
    const QSize wanted(800, 720);
    const QSize least(560, 420);
    const QRect screen(0, 0, 1280, 1024);
    const std::array<Beside, 9> cases{{
        {"main window at the left", {0, 175}, screen, {435, 175, 800, 720}},
        {"main window at the right", {853, 175}, screen, {45, 175, 800, 720}},
        {"the design's place: narrowed to the room at the right",
         {233, 175},
         screen,
         {668, 175, 612, 720}},
        {"main window in the middle: below, lowered to the room",
         {426, 175},
         screen,
         {426, 511, 800, 513}},
        {"main window low: the window moves up to stay on screen",
         {0, 600},
         screen,
         {435, 304, 800, 720}},
        {"panel at the top", {0, 30}, {0, 30, 1280, 994}, {435, 30, 800, 720}},
        {"second screen at the left", {-427, 175}, {-1280, 0, 1280, 1024}, {-1235, 175, 800, 720}},
        // Scale 2 on 1280 by 1024: the main window where placedOnScreen puts it. The top left
        // at the least size covers only the boxes' left ends, not the result.
        {"scale 2 on 1280 by 1024", {213, 175}, {0, 0, 640, 512}, {0, 0, 560, 420}},
        {"screen smaller than the least size", {0, 0}, {0, 0, 400, 300}, {0, 0, 400, 300}},
    }};
    for (const Beside& row : cases) {
        const MainWindow main = mainWindowAt(row.mainAt);
        const QRect place = placedBeside({wanted, least, main.frame, main.parts, row.available});
        EXPECT_EQ(place, row.expected) << row.name;
        EXPECT_TRUE(row.available.contains(place)) << row.name;
    }
}

// On a screen with no room beside, a window that could cover no part does not.
TEST(PlacedBeside, CoversNoPartWhereAPlaceWithoutOneExists) {
    // No side has room for 500 by 400: 165 wide at the right, 292 at the left, 264 high below. The
    // parts start at x 300 + 252 = 552, so a window at the left edge and at most 552 wide clears
    // them.
    const MainWindow main = mainWindowAt({300, 100});
    const QRect available(0, 0, 900, 700);
    const QRect place = placedBeside({{800, 720}, {500, 400}, main.frame, main.parts, available});
    for (const QRect& part : main.parts) {
        EXPECT_FALSE(place.intersects(part)) << place.x() << "," << place.y();
    }
    EXPECT_TRUE(available.contains(place));
}

} // namespace
