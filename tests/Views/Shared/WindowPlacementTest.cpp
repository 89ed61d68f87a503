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
