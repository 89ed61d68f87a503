#include "Core/Interaction/FileDropTarget.h"

#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/RefusedDrags.h"
#include "Platform/NotificationCenter.h"

#include <QDropEvent>

#include <utility>

void FileDropTarget::enter(QDragEnterEvent* event)
{
    // The payload is read once, at the entry: for another program's drag Qt fetches the data from it each time.
    m_inside = false;
    if (!m_decisions || answerToSource(event->possibleActions()) == Qt::IgnoreAction)
        return event->ignore();
    const DragOffer drag = DragOffer::of(event);
    if (!offersLocalFiles(drag)) {
        logRefusedDrag(event, drag);
        return event->ignore();
    }
    m_inside = true;
    m_decisions->dragEntered(drag.moveAllowed);
    answer(event);
}

void FileDropTarget::move(QDragMoveEvent* event)
{
    if (!m_inside)
        return event->ignore();
    m_decisions->dragUpdated(DragOffer::of(event).moveAllowed);
    answer(event);
}

void FileDropTarget::answer(QDropEvent* event)
{
    event->setDropAction(answerToSource(event->possibleActions()));
    // A plain accept, not accept(rect): the target wants every move event while the drag is over it.
    event->accept();
}

void FileDropTarget::leave(QDragLeaveEvent* event)
{
    if (std::exchange(m_inside, false)) {
        m_decisions->dragExited();
        // The menus the drag opened are of no use once it is over.
        if (m_pointerOver && m_pointerOver())
            NotificationCenter::shared().post(Notifications::dragCancelled);
    }
    event->accept();
}

void FileDropTarget::drop(QDropEvent* event)
{
    if (!std::exchange(m_inside, false) || !m_decisions->dropped(DragOffer::of(event)))
        return event->ignore();
    answer(event);
}

bool FileDropTarget::handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        enter(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        move(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        leave(static_cast<QDragLeaveEvent*>(event));
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}
