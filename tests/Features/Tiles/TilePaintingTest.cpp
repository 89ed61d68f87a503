#include "Features/Tiles/TilePainting.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A tile's shape painted on a background at `offset`, on an image of pixel ratio `ratio`, through paintTileShape()
// (copied from its kept drawing) or drawTileShape() (drawn in place), smoothed or not.
QImage painted(bool kept, bool smooth, qreal ratio, QPointF offset, TileColor tint, bool hovered, bool dashed)
{
    QImage image((QSizeF(120, 120) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.translate(offset);
    const QRectF bounds(0, 0, 88, 88);
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    if (kept)
        paintTileShape(p, bounds, tint, hovered, dashed, palette);
    else
        drawTileShape(p, bounds, tint, hovered, dashed, palette);
    return image;
}

// The largest difference of one channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
        }
    }
    return largest;
}

// A kept drawing looks as the shape drawn in place: smoothed or not, at every pixel ratio and place, for each look one
// after another (a look never gets another look's drawing), and where the painter cannot take a copy (half a pixel
// off).
TEST(TilePaintingTest, AKeptShapeLooksAsOneDrawnInPlace)
{
    struct Look {
        TileColor tint;
        bool hovered;
        bool dashed;
    };
    const Look looks[] = {{TileColor::blue, false, false},
                          {TileColor::red, false, false},
                          {TileColor::red, true, false},
                          {TileColor::clear, false, true},
                          {TileColor::blue, false, false}};
    for (const bool smooth : {true, false}) {
        for (const qreal ratio : {1.0, 2.0, 1.25}) {
            for (const QPointF offset : {QPointF(0, 0), QPointF(7, 3), QPointF(2.5, 4)}) {
                for (const Look& look : looks) {
                    SCOPED_TRACE(testing::Message()
                                 << (smooth ? "smoothed" : "not smoothed") << ", ratio " << ratio << " at "
                                 << offset.x() << "," << offset.y() << " tint " << int(look.tint) << " hovered "
                                 << look.hovered << " dashed " << look.dashed);
                    const QImage kept = painted(true, smooth, ratio, offset, look.tint, look.hovered, look.dashed);
                    const QImage inPlace = painted(false, smooth, ratio, offset, look.tint, look.hovered, look.dashed);
                    ASSERT_EQ(kept.size(), inPlace.size());
                    // A faint border laid on a transparent drawing and then on the background rounds apart by a few
                    // levels of 255; a shape out of place or of another look differs by far more.
                    EXPECT_LE(largestDifference(kept, inPlace), 3);
                }
            }
        }
    }
}

} // namespace
