#include "Features/Tiles/TileDropView.h"

#include "Core/Interaction/DropAction.h"

#include <QDragEnterEvent>
#include <QMouseEvent>

TileDropView::TileDropView(TileDropController* controller, QWidget* parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("TileDropView"));
    setAcceptDrops(true);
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

void TileDropView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry local files reach a tile; anything else (text, remote URLs) is refused here.
    if (!offersLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    m_inside = true;
    answer(event, m_controller->entered());
}

void TileDropView::answer(QDragMoveEvent* event, DragOperation operation)
{
    event->setDropAction(answerToSource(event->possibleActions(), operation));
    // A plain accept, not accept(rect): the tile wants every move event while the drag is over it.
    event->accept();
}

void TileDropView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_inside) {
        event->ignore();
        return;
    }
    answer(event, m_controller->updated());
}

void TileDropView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_inside)
        m_controller->exited();
    m_inside = false;
    event->accept();
}

void TileDropView::dropEvent(QDropEvent* event)
{
    m_inside = false;
    if (m_controller->dropped(event->mimeData())) {
        event->setDropAction(event->possibleActions().testFlag(Qt::CopyAction) ? Qt::CopyAction
                                                                               : event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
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
