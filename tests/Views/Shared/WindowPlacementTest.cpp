#include "Views/Shared/WindowPlacement.h"

#include <gtest/gtest.h>

TEST(WindowPlacement, CentredInsideTheAreaOrAtItsCornerWhenLarger)
{
    const struct {
        QSize frame;
        QRect area;
        QPoint at;
    } cases[] = {
        {{400, 270}, {0, 0, 1600, 976}, {600, 353}}, {{600, 620}, {0, 0, 1600, 976}, {500, 178}},
        {{640, 820}, {0, 0, 1280, 800}, {320, 0}},   {{400, 300}, {1600, 30, 1280, 770}, {2040, 265}},
        {{2000, 300}, {0, 0, 1280, 800}, {0, 250}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centredInside(c.frame, c.area), c.at) << c.frame.width() << "x" << c.frame.height();
}

// A frame lies whole in the available area of the screen it overlaps most (the nearest when it overlaps none), moved
// at its size; a frame larger than the area keeps its top-left corner in it.
TEST(WindowPlacement, AFrameComesWholeOntoTheScreenItOverlapsMostOrTheNearest)
{
    // Two screens side by side, a panel along the top of the first.
    const QRect left(0, 30, 1920, 1050);
    const QRect right(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect frame;
        QRect shown;
    };
    const Case cases[] = {
        {"on the first screen", QRect(100, 100, 520, 360), QRect(100, 100, 520, 360)},
        {"across both screens, more on the second", QRect(1700, 100, 520, 360), QRect(1920, 100, 520, 360)},
        {"across both screens, more on the first", QRect(1500, 100, 520, 360), QRect(1400, 100, 520, 360)},
        {"one pixel on a screen", QRect(-519, 100, 520, 360), QRect(0, 100, 520, 360)},
        {"past the first screen's bottom", QRect(300, 800, 96, 588), QRect(300, 492, 96, 588)},
        {"right of a screen that is gone", QRect(3500, 200, 520, 360), QRect(2680, 200, 520, 360)},
        {"below the second screen", QRect(2500, 1500, 520, 360), QRect(2500, 664, 520, 360)},
        {"left of the desktop", QRect(-2000, 500, 520, 360), QRect(0, 500, 520, 360)},
        {"above the first screen's panel", QRect(200, -400, 520, 360), QRect(200, 30, 520, 360)},
        {"larger than the screen: the top-left corner stays inside", QRect(5000, 5000, 1400, 1200),
         QRect(1920, 0, 1400, 1200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameOnScreens(c.frame, {left, right}), c.shown);
    }
    EXPECT_EQ(frameOnScreens(QRect(5000, 5000, 10, 10), {}), QRect(5000, 5000, 10, 10));
}
