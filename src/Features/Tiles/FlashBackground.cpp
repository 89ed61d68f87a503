/*
 * Runs one 400 ms animation whose value drives the opacity of a tinted rounded rectangle. flash()
 * starts it, changed() tells the owner to repaint, and the owner calls paint(), which reads the
 * current phase. The object draws nothing by itself.
 */
#include "Features/Tiles/FlashBackground.h"

#include "Features/Tiles/TilePainting.h"
#include "Views/Shared/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

FlashBackground::FlashBackground(const QColor& colour, QObject* parent)
    : QObject(parent), m_colour(colour), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(400);
    m_animation->setStartValue(0.0);
    // The middle key lets a single run rise and fall: the value is 0.5 at 100 ms, 1.0 at 200 ms
    // and 0.5 again at 300 ms.
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &FlashBackground::changed);
    connect(m_animation, &QVariantAnimation::finished, this, &FlashBackground::changed);
}

FlashBackground* FlashBackground::success(QObject* parent)
{
    auto* flash = new FlashBackground(tileTintColor(TileColor::green), parent);
    flash->setObjectName(QStringLiteral("FlashSuccessBackground"));
    return flash;
}

FlashBackground* FlashBackground::fail(QObject* parent)
{
    auto* flash = new FlashBackground(tileTintColor(TileColor::red), parent);
    flash->setObjectName(QStringLiteral("FlashFailBackground"));
    return flash;
}

void FlashBackground::flash()
{
    // Starting a running animation does nothing in Qt, so it is stopped first to begin again from
    // 0.
    m_animation->stop();
    m_animation->start();
}

double FlashBackground::phase() const
{
    return isFlashing() ? m_animation->currentValue().toDouble() : 0.0;
}

bool FlashBackground::isFlashing() const
{
    return m_animation->state() != QAbstractAnimation::Stopped;
}

void FlashBackground::paint(QPainter& p, const QRectF& bounds) const
{
    const double t = phase();
    if (t <= 0.0)
        return;
    // The painter belongs to the caller, so its brush, pen and hints are restored afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_colour;
    fill.setAlphaF(static_cast<float>(Emphasis::flashFill * t));
    QColor edge = shadedColor(m_colour, Emphasis::flashEdgeShade);
    edge.setAlphaF(static_cast<float>(Emphasis::flashEdge * t));
    p.setBrush(fill);
    p.setPen(QPen(edge, 2.0));
    // Half of the 2-wide pen falls outside the path; the inset of 1 keeps the edge within the
    // bounds.
    p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), tileCornerRadius, tileCornerRadius);
    p.restore();
}
