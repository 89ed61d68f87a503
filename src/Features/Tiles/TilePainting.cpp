#include "Features/Tiles/TilePainting.h"

#include <QPainter>
#include <QPainterPath>

QColor tintColor(TileColor tint)
{
    switch (tint) {
    case TileColor::red:
        return QColor(255, 59, 48);
    case TileColor::orange:
        return QColor(255, 149, 0);
    case TileColor::yellow:
        return QColor(255, 204, 0);
    case TileColor::green:
        return QColor(40, 205, 65);
    case TileColor::blue:
        return QColor(0, 122, 255);
    case TileColor::purple:
        return QColor(175, 82, 222);
    case TileColor::clear:
        break;
    }
    return QColor(0, 0, 0, 0);
}

QColor tileFill(TileColor tint, bool hovered)
{
    if (hovered)
        return QColor(0, 0, 0, 51);
    QColor c = tintColor(tint);
    if (tint != TileColor::clear)
        c.setAlphaF(0.1f);
    return c;
}

void paintLayoutBackground(QPainter& p, const QRectF& bounds, const QPalette& palette, bool solid)
{
    QColor background = palette.color(QPalette::Window);
    if (!solid)
        background.setAlphaF(0.85f);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(bounds, tileCornerRadius, tileCornerRadius);
}

void paintTileShape(QPainter& p, const QRectF& bounds, TileColor tint, bool hovered, bool dashed,
                    const QPalette& palette)
{
    const QRectF inner = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill(tint, hovered));
    p.drawRoundedRect(inner, tileCornerRadius, tileCornerRadius);

    QColor border = palette.color(QPalette::WindowText);
    border.setAlphaF(0.25f);
    QPen pen(border, 1.0);
    if (dashed)
        pen.setDashPattern({10.0, 5.0});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, tileCornerRadius, tileCornerRadius);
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
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 51));
    p.drawPath(path);
}

void paintFocusRing(QPainter& p, const QRectF& bounds)
{
    p.setPen(QPen(QColor(0, 122, 255), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), tileCornerRadius, tileCornerRadius);
}

void paintDebugLabel(QPainter& p, const QRectF& bounds, const TilePosition& position, const QPalette& palette)
{
    QFont font = p.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    p.setFont(font);
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.5f);
    p.setPen(colour);
    p.drawText(bounds.adjusted(2, 2, -2, -2), Qt::AlignCenter, QStringLiteral("%1,%2").arg(position.x).arg(position.y));
}
