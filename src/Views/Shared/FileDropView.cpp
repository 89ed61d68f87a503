#include "Views/Shared/FileDropView.h"

#include "Views/Shared/PointerOver.h"

#include <QCursor>

FileDropView::FileDropView(FileDropDecisions* decisions, QWidget* parent) : QWidget(parent), m_target(decisions)
{
    setAcceptDrops(true);
    // The pointer over this target itself, not over a window of ours on top of it (a subfolder menu beside a tile
    // may cover its edge).
    m_target.setPointerOver([this] { return pointerOver(this, QCursor::pos()); });
}

bool FileDropView::event(QEvent* event)
{
    return m_target.handle(event) || QWidget::event(event);
}
