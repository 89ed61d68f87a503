/*
 * Slides and fades a toolbar within a strip of fixed height. m_shown holds the goal and m_room
 * whether the strip is visible; they differ while the toolbar is on its way out. setShown() starts
 * a transition, and settle() ends it, animated or not.
 */
#include "Views/Panel/ToolbarSlot.h"

#include "Views/Shared/DefaultAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

ToolbarSlot::ToolbarSlot(QWidget* toolbar, int height, QWidget* parent)
    : QWidget(parent), m_toolbar(toolbar), m_fade(new QGraphicsOpacityEffect(this)),
      m_slide(new QPropertyAnimation(toolbar, "pos", this)), m_opacity(new QPropertyAnimation(m_fade, "opacity", this)),
      m_transition(new QParallelAnimationGroup(this))
{
    setObjectName(QStringLiteral("ToolbarSlot"));
    setFixedHeight(height);
    m_toolbar->setParent(this);
    m_toolbar->move(0, 0);
    // The effect draws the toolbar through a pixmap: it is on only while the toolbar fades.
    m_fade->setEnabled(false);
    // The toolbar takes ownership of the effect here.
    m_toolbar->setGraphicsEffect(m_fade);
    for (QPropertyAnimation* part : {m_slide, m_opacity}) {
        part->setDuration(DefaultAnimation::durationMs);
        part->setEasingCurve(DefaultAnimation::curve());
        m_transition->addAnimation(part);
    }
    connect(m_transition, &QAbstractAnimation::finished, this, &ToolbarSlot::settle);
}

qreal ToolbarSlot::toolbarOpacity() const
{
    if (!m_room)
        return 0;
    return m_fade->isEnabled() ? m_fade->opacity() : 1;
}

void ToolbarSlot::setShown(bool shown, bool animated)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Read before the room opens: a closed slot counts as 0, but once m_room is true with the
    // effect off, toolbarOpacity() would say 1.
    const qreal opacityNow = toolbarOpacity();
    const QPoint posNow = m_room ? m_toolbar->pos() : QPoint(0, height());
    // Stopping midway does not emit finished, so settle() does not run and close the room.
    m_transition->stop();
    // Going in, the room must exist before the slide can be seen; going out, settle() closes it at
    // the end.
    if (shown)
        setRoom(true);
    if (!animated) {
        settle();
        return;
    }
    // From wherever a transition under way had got to, toward the bottom edge or back to the top.
    m_fade->setOpacity(opacityNow);
    m_fade->setEnabled(true);
    m_toolbar->move(posNow);
    m_slide->setStartValue(posNow);
    m_slide->setEndValue(shown ? QPoint(0, 0) : QPoint(0, height()));
    m_opacity->setStartValue(opacityNow);
    m_opacity->setEndValue(shown ? 1.0 : 0.0);
    m_transition->start();
}

// The toolbar is left at the top and fully opaque even when hidden, so no transition leaves
// traces.
void ToolbarSlot::settle()
{
    m_fade->setEnabled(false);
    m_fade->setOpacity(1);
    m_toolbar->move(0, 0);
    if (!m_shown)
        setRoom(false);
}

void ToolbarSlot::setRoom(bool room)
{
    if (room == m_room)
        return;
    m_room = room;
    setVisible(room);
    Q_EMIT roomChanged();
}

void ToolbarSlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the size follows the slot; the position belongs to the slide.
    m_toolbar->resize(width(), height());
}
