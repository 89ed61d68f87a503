/*
 * These functions draw the layers of a tile's frame with a painter the caller has set up.
 * paintTileShape() first tests that painter with copiesAlike(), then either draws in place through
 * drawTileShape() or copies a cached pixmap that drawTileShape() has filled. The pixmaps lie in
 * the application-wide QPixmapCache, so tiles of one look share them. Functions that draw straight
 * on the painter leave their pen and brush set, so a caller must set its own before drawing more.
 */
#include "Features/Tiles/TilePainting.h"

#include "Views/Shared/Palette.h"
#include "Views/Shared/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

QColor tileFill(TileColor tint, bool hovered)
{
    // Hover wins over the tint: even a clear tile gets the shade, and the two translucent fills
    // never mix.
    if (hovered) {
        QColor shade(Qt::black);
        shade.setAlphaF(Emphasis::tileShade);
        return shade;
    }
    if (tint == TileColor::clear)
        return QColor(Qt::transparent);
    QColor c = tileTintColor(tint);
    c.setAlphaF(Emphasis::tintFill);
    return c;
}

void paintLayoutBackground(QPainter& p, const QRectF& bounds, const QPalette& palette, bool solid)
{
    QColor background = palette.color(QPalette::Window);
    if (!solid)
        background.setAlphaF(Emphasis::layoutGround);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(bounds, tileCornerRadius, tileCornerRadius);
}

void drawTileShape(QPainter& p, const QRectF& bounds, TileColor tint, bool hovered, bool dashed,
                   const QPalette& palette)
{
    // The 1-wide pen is centred on the outline, so the half-unit inset keeps the stroke inside the
    // bounds: for a tile from 0 to 100 the outline runs from 0.5 to 99.5 and the stroke from 0 to
    // 100.
    const QRectF inner = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill(tint, hovered));
    p.drawRoundedRect(inner, tileCornerRadius, tileCornerRadius);

    QColor border = palette.color(QPalette::WindowText);
    border.setAlphaF(Emphasis::tileEdge);
    QPen pen(border, 1.0);
    if (dashed)
        pen.setDashPattern({10.0, 5.0});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, tileCornerRadius, tileCornerRadius);
}

namespace {

// Whether `bounds` lie on whole device pixels of the painter's device, under a painter that only moves what it draws
// and draws it whole (so a shape drawn elsewhere and copied in looks the same as one drawn in place).
bool copiesAlike(const QPainter& p, const QRectF& bounds, qreal ratio)
{
    if (p.worldTransform().type() > QTransform::TxTranslate || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // The world transform leaves out the device pixel ratio, hence the multiplication. At ratio
    // 1.5 a corner at (10, 4) lands on (15, 6) and passes, while one at (5, 4) lands on (7.5, 6)
    // and does not.
    const QRectF device(p.worldTransform().map(bounds.topLeft()) * ratio, bounds.size() * ratio);
    const auto whole = [](qreal v) { return qFuzzyIsNull(v - qRound(v)); };
    return whole(device.x()) && whole(device.y()) && whole(device.width()) && whole(device.height());
}

} // namespace

void paintTileShape(QPainter& p, const QRectF& bounds, TileColor tint, bool hovered, bool dashed,
                    const QPalette& palette)
{
    // Qt's raster engine spreads the spans of an antialiased curve over threads, and for shapes as small as a tile's
    // the hand-over costs more than the drawing: each look is drawn once into a pixmap and copied from there on, a
    // copy of one span per row.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (!copiesAlike(p, bounds, ratio)) {
        drawTileShape(p, bounds, tint, hovered, dashed, palette);
        return;
    }
    const QColor border = palette.color(QPalette::WindowText);
    // The key tells looks apart by size, scale, tint, the two flags, antialiasing and WindowText,
    // the one palette colour drawTileShape() reads. An input added to that function belongs here
    // too, or a tile could be given the pixmap of another look.
    const QString key = QStringLiteral("quillmarsh-tile-%1x%2@%3-%4-%5%6%7-%8")
                            .arg(bounds.width())
                            .arg(bounds.height())
                            .arg(ratio)
                            .arg(int(tint))
                            .arg(int(hovered))
                            .arg(int(dashed))
                            .arg(int(p.testRenderHint(QPainter::Antialiasing)))
                            .arg(border.rgba(), 0, 16);
    QPixmap shape;
    if (!QPixmapCache::find(key, &shape)) {
        shape = QPixmap((bounds.size() * ratio).toSize());
        shape.setDevicePixelRatio(ratio);
        // A new pixmap starts with undefined content, and the corners outside the rounding must
        // stay see-through.
        shape.fill(Qt::transparent);
        QPainter q(&shape);
        q.setRenderHints(p.renderHints());
        drawTileShape(q, QRectF(QPointF(0, 0), bounds.size()), tint, hovered, dashed, palette);
        q.end();
        QPixmapCache::insert(key, shape);
    }
    p.drawPixmap(bounds.topLeft(), shape);
}

void paintHoverLine(QPainter& p, const QRectF& bounds, double width)
{
    if (width <= 0.0)
        return;
    const double height = 4.0;
    const QRectF line(bounds.center().x() - width / 2.0, bounds.bottom() - 4.0 - height, width, height);
    // Only the two bottom corners are rounded.
    QPainterPath path;
    const double r = qMin(tileCornerRadius, qMin(width, height) / 2.0);
    path.moveTo(line.topLeft());
    path.lineTo(line.topRight());
    path.lineTo(line.right(), line.bottom() - r);
    path.quadTo(line.bottomRight(), QPointF(line.right() - r, line.bottom()));
    path.lineTo(line.left() + r, line.bottom());
    path.quadTo(line.bottomLeft(), QPointF(line.left(), line.bottom() - r));
    path.closeSubpath();
    QColor light(Qt::white);
    light.setAlphaF(Emphasis::hoverLine);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(path);
}

void paintFocusRing(QPainter& p, const QRectF& bounds)
{
    // A 2-wide pen on an outline inset by 1 stays within the bounds.
    p.setPen(QPen(systemColor(SystemColor::blue), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), tileCornerRadius, tileCornerRadius);
}

void paintDebugLabel(QPainter& p, const QRectF& bounds, const TilePosition& position, const QPalette& palette)
{
    p.setFont(Typography::footnoteFont(p.font()));
    p.setPen(foregroundColor(ForegroundStyle::secondary, palette));
    p.drawText(bounds.adjusted(2, 2, -2, -2), Qt::AlignCenter, QStringLiteral("%1,%2").arg(position.x).arg(position.y));
}
