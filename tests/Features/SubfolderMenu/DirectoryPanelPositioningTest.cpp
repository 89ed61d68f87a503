#include "Features/SubfolderMenu/DirectoryPanelPositioning.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Screen coordinates, y down: a 1280 × 800 screen whose free area starts below a 25-pixel bar.
const QRectF screenArea(0, 25, 1280, 775);

TEST(DirectoryPanelPositioningTest, PlacesBesideTheAnchorWithinTheScreen)
{
    struct Case {
        const char* what;
        QRectF visible;
        QRectF anchor;
        QSizeF desired;
        QRectF expected;
    };
    const QList<Case> cases = {
        // Left edge 4 left of the tile's right edge, top 4 above the tile's top.
        {"middle", screenArea, {600, 400, 36, 36}, {240, 76}, {632, 396, 240, 76}},
        // Would leave on the right: opens on the left, its right edge 4 right of the tile's left edge.
        {"right-edge flip", screenArea, {1240, 400, 36, 36}, {240, 76}, {1004, 396, 240, 76}},
        // A screen narrower than the menu: narrowed, flipped, and the flipped place is not held on screen.
        {"narrow screen", {0, 0, 200, 600}, {20, 100, 36, 36}, {240, 76}, {-168, 96, 192, 76}},
        // A tile left of the screen: held 4 inside the left edge.
        {"left clamp", screenArea, {-100, 400, 36, 36}, {240, 76}, {4, 396, 240, 76}},
        // Would reach below the free area: pushed up until its bottom is 4 above the area's bottom.
        {"bottom push-up", screenArea, {600, 760, 36, 36}, {240, 76}, {632, 720, 240, 76}},
        // Taller than the free area less 8: cut to that height, and pushed up.
        {"height cut", screenArea, {600, 400, 36, 36}, {240, 2000}, {632, 29, 240, 767}},
        // At the top of the free area: the top is not limited.
        {"top unlimited", screenArea, {600, 25, 36, 36}, {240, 76}, {632, 21, 240, 76}},
        // A child beside its row (a 230-wide row inside a parent level at x 632).
        {"child beside its row", screenArea, {637, 401, 230, 22}, {240, 54}, {863, 397, 240, 54}},
        {"child of a level near the right edge", screenArea, {1035, 401, 230, 22}, {240, 54}, {799, 397, 240, 54}},
        {"never below one pixel", {0, 0, 1280, 4}, {600, 0, 36, 36}, {240, 76}, {632, -4, 240, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectoryPanelPositioning({c.anchor, c.desired, 4.0}).frame(c.visible), c.expected) << c.what;
}

TEST(DirectoryPanelPositioningTest, AnAnchorOnNoScreenGoesToTheSourceOrPrimaryScreen)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRectF nowhere(-50000, -50000, 36, 36);
    EXPECT_EQ(DirectoryPanelPositioning::screenFor(nowhere, nullptr), primary);
    EXPECT_EQ(DirectoryPanelPositioning::screenFor(QRectF(primary->geometry().center(), QSizeF(36, 36)), nullptr),
              primary);
    const DirectoryPanelPositioning placement({nowhere, {240, 76}, 4.0});
    EXPECT_EQ(placement.frame(static_cast<QScreen*>(nullptr)), placement.frame(QRectF(primary->availableGeometry())));
}

} // namespace
