#include "Legacy/FileDroppableView.h"

#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/DropPayload.h"

#include <QDragEnterEvent>

FileDroppableView::FileDroppableView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void FileDroppableView::dragEnterEvent(QDragEnterEvent* event)
{
    m_inside = offersLocalFiles(event->mimeData());
    if (!m_inside)
        return event->ignore();
    event->setDropAction(answerForSource(event->possibleActions(), dragEntered()));
    event->accept();
}

void FileDroppableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_inside)
        return event->ignore();
    event->setDropAction(answerForSource(event->possibleActions(), dragUpdated()));
    event->accept();
}

void FileDroppableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (std::exchange(m_inside, false))
        dragExited();
    event->accept();
}

void FileDroppableView::dropEvent(QDropEvent* event)
{
    m_inside = false;
    if (!dropped(event->mimeData()))
        return event->ignore();
    event->setDropAction(answerForSource(event->possibleActions(), DragOperation::copy));
    event->accept();
}
