#include "Platform/Linux/X11/ScreenPixels.h"

#include <gtest/gtest.h>

namespace {

// Two monitors side by side as the X server arranges them, and as Qt then lays them out: each keeps its device-pixel
// corner and has its size divided by its own ratio.
const ScreenPixels laptop{QRect(0, 0, 1920, 1200), QPoint(0, 0), 1.25};
const ScreenPixels external{QRect(1920, 0, 3840, 2160), QPoint(1920, 0), 2.0};

} // namespace

TEST(ScreenPixels, APointOfTheServerIsMappedThroughTheScreenThatHoldsIt)
{
    struct Case {
        const char* what;
        QList<ScreenPixels> screens;
        QPoint native;
        QPoint logical;
    };
    const ScreenPixels plain{QRect(0, 0, 1280, 800), QPoint(0, 0), 1.0};
    const ScreenPixels doubled{QRect(0, 0, 2560, 1600), QPoint(0, 0), 2.0};
    // A screen whose logical corner is not its device-pixel corner (the general mapping), below and right of another.
    const ScreenPixels shifted{QRect(2560, 400, 2560, 1440), QPoint(1280, 200), 2.0};
    const Case cases[] = {
        {"ratio 1", {plain}, QPoint(300, 200), QPoint(300, 200)},
        {"ratio 2", {doubled}, QPoint(1000, 600), QPoint(500, 300)},
        {"ratio 2, odd pixel rounds", {doubled}, QPoint(1001, 599), QPoint(501, 300)},
        {"ratio 1.25", {laptop}, QPoint(1000, 500), QPoint(800, 400)},
        {"ratio 1.25, rounded", {laptop}, QPoint(101, 3), QPoint(81, 2)},
        {"ratio 1.25, far corner", {laptop}, QPoint(1919, 1199), QPoint(1535, 959)},
        {"second screen, own ratio", {laptop, external}, QPoint(2920, 1000), QPoint(2420, 500)},
        {"second screen, its first pixel", {laptop, external}, QPoint(1920, 0), QPoint(1920, 0)},
        {"first screen, its last pixel", {laptop, external}, QPoint(1919, 100), QPoint(1535, 80)},
        {"origin not (0, 0)", {doubled, shifted}, QPoint(2660, 600), QPoint(1330, 300)},
        {"on no screen: the first one's mapping", {doubled, shifted}, QPoint(-10, 4), QPoint(-5, 2)},
        {"no screens at all", {}, QPoint(640, 480), QPoint(640, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(logicalFromNative(c.native, c.screens), c.logical);
    }
}
