#include "screen_placement.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Placement {
    const char* name;
    QRect available;
    QPoint expected;
};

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
