#include "Features/Tiles/TileDropView.h"

#include <QMouseEvent>

#include <utility>

TileDropView::TileDropView(TileDropController* controller, QWidget* parent)
    : FileDropView(controller, parent), m_controller(controller)
{
    setObjectName(QStringLiteral("TileDropView"));
}

void TileDropView::setTakesInput(bool on)
{
    setAcceptDrops(on);
}

void TileDropView::mousePressEvent(QMouseEvent* event)
{
    if (!takesInput()) {
        event->ignore();
        return;
    }
    event->accept(); // kept from the panel's background, which would move the window
    m_pointerInside = true;
}

void TileDropView::mouseMoveEvent(QMouseEvent* event)
{
    if (!takesInput() || event->buttons() == Qt::NoButton) {
        event->ignore();
        return;
    }
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    if (inside == m_pointerInside)
        return;
    m_pointerInside = inside;
    if (inside) {
        m_controller->dragEntered();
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
    if (std::exchange(m_pressDragHover, false))
        m_controller->dragExited();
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

TileTapView::TileTapView(TileServicePtr service, QWidget* parent) : QWidget(parent), m_service(std::move(service))
{
    setObjectName(QStringLiteral("TileTapView"));
}

void TileTapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    Q_EMIT pressedChanged(true);
    event->accept();
}

void TileTapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    Q_EMIT pressedChanged(false);
    event->accept();
    if (m_service)
        m_service->tap();
}

// The second press of a double click arrives as a double-click event: it presses like the first one.
void TileTapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
