#include "Features/Tiles/TileDropView.h"

#include <QMouseEvent>

#include <utility>

TileDropView::TileDropView(TileDropController* controller, QWidget* parent)
    : FileDropView(controller, parent), m_controller(controller)
{
    setObjectName(QStringLiteral("TileDropView"));
}

void TileDropView::setController(TileDropController* controller)
{
    m_controller = controller;
    setDecisions(controller);
}

void TileDropView::setTakesInput(bool on)
{
    setAcceptDrops(on);
    if (!on)
        setPressed(false);
}

void TileDropView::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged(pressed);
}

void TileDropView::mousePressEvent(QMouseEvent* event)
{
    if (!takesInput()) {
        event->ignore();
        return;
    }
    event->accept(); // kept from the panel's background, which would move the window
    m_pointerInside = true;
    if (event->button() == Qt::LeftButton && takesTaps())
        setPressed(true);
}

// The second press of a double click arrives as a double-click event: it presses like the first one.
void TileDropView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TileDropView::mouseMoveEvent(QMouseEvent* event)
{
    // A press that taps darkens the tile until it is let go, wherever the pointer goes meanwhile.
    if (!takesInput() || event->buttons() == Qt::NoButton || m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    if (inside == m_pointerInside || !m_controller)
        return;
    m_pointerInside = inside;
    if (inside) {
        // A press-and-drag carries nothing to drop: only its hover counts.
        m_controller->dragEntered(true);
        m_pressDragHover = true;
    } else {
        m_controller->dragExited();
        m_pressDragHover = false;
    }
}

void TileDropView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!takesInput()) {
        event->ignore();
        return;
    }
    event->accept();
    m_pointerInside = rect().contains(event->position().toPoint());
    // No drop ends a press-and-drag: letting go ends its hover, or the tile would stay dark.
    if (std::exchange(m_pressDragHover, false) && m_controller)
        m_controller->dragExited();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    setPressed(false);
    m_tapService->tap();
}

void TileDropView::enterEvent(QEnterEvent* event)
{
    FileDropView::enterEvent(event);
    m_pointerInside = true;
}

void TileDropView::leaveEvent(QEvent* event)
{
    FileDropView::leaveEvent(event);
    m_pointerInside = false;
}
