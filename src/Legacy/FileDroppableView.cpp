/*
 * Sends left-button presses and releases to the decisions object and leaves other events to
 * FileDropView.
 */
#include "Legacy/FileDroppableView.h"

#include <QMouseEvent>

FileDroppableView::FileDroppableView(QWidget* parent) : FileDropView(nullptr, parent)
{
}

void FileDroppableView::setDecisions(FileDropAndPressDecisions* decisions)
{
    // Kept here as well as in the base class, because this type adds pressed and released.
    m_decisions = decisions;
    FileDropView::setDecisions(decisions);
}

bool FileDroppableView::event(QEvent* event)
{
    const bool button = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    // A button event the decisions took stops here and does not reach FileDropView.
    if (button && press(static_cast<QMouseEvent*>(event)))
        return true;
    return FileDropView::event(event);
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
