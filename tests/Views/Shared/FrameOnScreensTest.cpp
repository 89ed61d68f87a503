/*
 * Checks frameOnScreens against a table of frames on a two-screen desktop: a frame that touches
 * either screen comes back unchanged, and one that touches neither is moved without being resized.
 * With no screens at all, the frame is returned as given.
 */
#include "Views/Shared/FrameOnScreens.h"

#include <gtest/gtest.h>

TEST(FrameOnScreens, AFrameOnNoScreenComesOntoTheNearestAtItsSize)
{
    // Two screens side by side, a panel along the top of the first.
    const QRect left(0, 30, 1920, 1050);
    const QRect right(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect frame;
        QRect shown;
    };
    // Moved frames end flush with the nearest screen. The second spans x 1920 to 3200, so a 520
    // wide frame stops at 3200 - 520 = 2680.
    const Case cases[] = {
        {"on the first screen", QRect(100, 100, 520, 360), QRect(100, 100, 520, 360)},
        {"across both screens", QRect(1700, 100, 520, 360), QRect(1700, 100, 520, 360)},
        {"one pixel on a screen is enough", QRect(-519, 100, 520, 360), QRect(-519, 100, 520, 360)},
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
