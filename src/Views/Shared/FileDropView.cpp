#include "Views/Shared/FileDropView.h"

FileDropView::FileDropView(FileDropDecisions* decisions, QWidget* parent) : QWidget(parent), m_target(decisions)
{
    setAcceptDrops(true);
}

bool FileDropView::event(QEvent* event)
{
    return m_target.handle(event) || QWidget::event(event);
}
