/*
 * Draws a scroll arrow that keeps scrolling while the pointer or a drag rests on it. Mouse and
 * drag events both run into entered() and left(), which start and stop the timer handed in and
 * report through onHover, while each step goes out through onScroll. Hiding the arrow stops the
 * timer alone.
 */
#include "Features/DirectoryPanel/DirectoryMenuScrollerView.h"

#include "Core/Interaction/DropAction.h"
#include "Views/Shared/Symbols.h"

#include <QDragEnterEvent>
#include <QPainter>

DirectoryMenuScrollerView::DirectoryMenuScrollerView(Direction direction, std::unique_ptr<MenuTimer> timer,
                                                     QWidget* parent)
    : QWidget(parent), m_direction(direction), m_timer(std::move(timer))
{
    setObjectName(direction == Direction::up ? QStringLiteral("DirectoryMenuScrollUp")
                                             : QStringLiteral("DirectoryMenuScrollDown"));
    // Without this no drag events arrive, and the arrow could not scroll for a drag held over it.
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
}

void DirectoryMenuScrollerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int side = 12;
    const QString name = m_direction == Direction::up ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
    const QPixmap pixmap = Symbols::pixmap(name, side, palette().color(QPalette::WindowText), devicePixelRatioF());
    painter.drawPixmap((width() - side) / 2, (height() - side) / 2, pixmap);
}

void DirectoryMenuScrollerView::entered()
{
    startScrolling();
    if (onHover)
        onHover(true);
}

void DirectoryMenuScrollerView::left()
{
    stopScrolling();
    if (onHover)
        onHover(false);
}

void DirectoryMenuScrollerView::startScrolling()
{
    // Entering again while the timer runs, as when a drag follows a hover, must neither add a step
    // nor restart the interval.
    if (m_timer->isActive())
        return;
    // The first step comes at once, since the timer first fires after a whole interval.
    if (onScroll)
        onScroll();
    m_timer->start(intervalMs, true, [this] {
        if (onScroll)
            onScroll();
    });
}

void DirectoryMenuScrollerView::stopScrolling()
{
    m_timer->stop();
}

void DirectoryMenuScrollerView::enterEvent(QEnterEvent*)
{
    entered();
}

void DirectoryMenuScrollerView::leaveEvent(QEvent*)
{
    left();
}

void DirectoryMenuScrollerView::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken, so that the drag's leaving is reported; the arrow refuses the drop itself. The source hears "copy",
    // so a release here never makes it delete its files.
    event->setDropAction(answerToSource(event->possibleActions(), DragOperation::copy));
    event->accept();
    entered();
}

void DirectoryMenuScrollerView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(answerToSource(event->possibleActions(), DragOperation::copy));
    // Passing rect() tells Qt that the answer holds for the whole arrow, so it may leave out
    // further move events inside it.
    event->accept(rect());
}

void DirectoryMenuScrollerView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    left();
}

void DirectoryMenuScrollerView::dropEvent(QDropEvent* event)
{
    event->ignore();
    // Qt sends no leave event after a drop, so the scrolling has to be ended here.
    left();
}

void DirectoryMenuScrollerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The rows reached their end under the pointer: the scrolling stops, without a report of the pointer leaving.
    stopScrolling();
}
