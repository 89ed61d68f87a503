#include "Features/Tiles/TileDropView.h"

#include <QMouseEvent>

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
    if (takesInput())
        event->accept(); // kept from the panel's background, which would move the window
    else
        event->ignore();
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
