#include "Views/Shared/FileDropView.h"

#include <QApplication>
#include <QCursor>

FileDropView::FileDropView(FileDropDecisions* decisions, QWidget* parent) : QWidget(parent), m_target(decisions)
{
    setAcceptDrops(true);
    // The pointer over this target itself, not over a window of ours on top of it (a subfolder menu beside a tile
    // may cover its edge).
    m_target.setPointerOver([this] {
        const QWidget* under = QApplication::widgetAt(QCursor::pos());
        return under && (under == this || isAncestorOf(under));
    });
}

bool FileDropView::event(QEvent* event)
{
    return m_target.handle(event) || QWidget::event(event);
}
