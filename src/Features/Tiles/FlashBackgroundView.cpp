/*
 * Shows the flash as a widget of its own that is visible just while its animation runs. flash()
 * shows the widget and starts the animation, value changes schedule repaints, and the end of the
 * run hides it again. The two subclasses differ in tint and object name.
 */
#include "Features/Tiles/FlashBackgroundView.h"

#include "Features/Tiles/TilePainting.h"
#include "Views/Shared/TileColors.h"

#include <QPainter>
#include <QVariantAnimation>

FlashBackgroundView::FlashBackgroundView(const QColor& colour, QWidget* parent)
    : QWidget(parent), m_colour(colour), m_animation(new QVariantAnimation(this))
{
    // The layer can lie over other widgets, so clicks and hovers have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // At rest the layer draws nothing: it stays out of the panel's shows and paints until a flash.
    setVisible(false);
    m_animation->setDuration(400);
    m_animation->setStartValue(0.0);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_animation, &QVariantAnimation::finished, this, &QWidget::hide);
}

void FlashBackgroundView::flash()
{
    m_animation->stop();
    // Stopping a run midway does not emit finished(), so a restarted flash is not hidden by the
    // run it replaces; show() matters when the widget was at rest.
    show();
    m_animation->start();
}

double FlashBackgroundView::phase() const
{
    return isFlashing() ? m_animation->currentValue().toDouble() : 0.0;
}

bool FlashBackgroundView::isFlashing() const
{
    return m_animation->state() != QAbstractAnimation::Stopped;
}

void FlashBackgroundView::paintEvent(QPaintEvent*)
{
    const double t = phase();
    if (t <= 0.0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_colour;
    // Both opacities scale with the phase: halfway up, the fill stands at 0.05 and the edge at
    // 0.4.
    fill.setAlphaF(static_cast<float>(0.1 * t));
    QColor edge = m_colour.darker(130);
    edge.setAlphaF(static_cast<float>(0.8 * t));
    p.setBrush(fill);
    p.setPen(QPen(edge, 2.0));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), tileCornerRadius, tileCornerRadius);
}

FlashSuccessBackgroundView::FlashSuccessBackgroundView(QWidget* parent)
    : FlashBackgroundView(tileTintColor(TileColor::green), parent)
{
    setObjectName(QStringLiteral("FlashSuccessBackgroundView"));
}

FlashFailBackgroundView::FlashFailBackgroundView(QWidget* parent)
    : FlashBackgroundView(tileTintColor(TileColor::red), parent)
{
    setObjectName(QStringLiteral("FlashFailBackgroundView"));
}
