#include "Legacy/FileDroppableView.h"

#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/DropPayload.h"

#include <QDragEnterEvent>
#include <QMouseEvent>

FileDroppableView::FileDroppableView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

bool FileDroppableView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        answerDrag(static_cast<QDragMoveEvent*>(event), event->type() == QEvent::DragEnter);
        return true;
    case QEvent::DragLeave:
        if (std::exchange(m_inside, false))
            m_decisions->dragExited();
        event->accept();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent*>(event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (press(static_cast<QMouseEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void FileDroppableView::answerDrag(QDragMoveEvent* event, bool entering)
{
    if (entering)
        m_inside = m_decisions && offersLocalFiles(event->mimeData());
    if (!m_inside)
        return event->ignore();
    const DragOperation operation = entering ? m_decisions->dragEntered() : m_decisions->dragUpdated();
    event->setDropAction(answerToSource(event->possibleActions(), operation));
    event->accept();
}

void FileDroppableView::drop(QDropEvent* event)
{
    if (!std::exchange(m_inside, false) || !m_decisions->dropped(event->mimeData()))
        return event->ignore();
    event->setDropAction(answerToSource(event->possibleActions(), DragOperation::copy));
    event->accept();
}

// Answers whether the event was the left button's and went to the decisions.
bool FileDroppableView::press(QMouseEvent* event)
{
    if (!m_decisions || event->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        m_decisions->pressed();
    else
        m_decisions->released();
    event->accept();
    return true;
}
