#include "Views/Shared/FileDropView.h"

#include <QCursor>

FileDropView::FileDropView(FileDropDecisions* decisions, QWidget* parent) : QWidget(parent), m_target(decisions)
{
    setAcceptDrops(true);
    m_target.setPointerOver([this] { return isVisible() && rect().contains(mapFromGlobal(QCursor::pos())); });
}

bool FileDropView::event(QEvent* event)
{
    return m_target.handle(event) || QWidget::event(event);
}
