/*
 * Draws a chevron and turns a resting pointer or drag into a series of scroll requests. Pointer
 * events and drag events meet in entered() and left(), which start or stop the one timer before
 * they report the hover. The rows are not moved here: a listener to scrollRequested() does that.
 */
#include "Features/SubfolderMenu/DirectoryMenuScrollerView.h"

#include "Views/Shared/Symbols.h"

#include <QPainter>

DirectoryMenuScrollerView::DirectoryMenuScrollerView(Direction direction, std::unique_ptr<Timer> timer, QWidget* parent)
    : FileDropView(this, parent), m_direction(direction), m_timer(std::move(timer))
{
    setObjectName(direction == Direction::up ? QStringLiteral("DirectoryMenuScrollUp")
                                             : QStringLiteral("DirectoryMenuScrollDown"));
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
    Q_EMIT hoverChanged(true);
}

void DirectoryMenuScrollerView::left()
{
    stopScrolling();
    Q_EMIT hoverChanged(false);
}

void DirectoryMenuScrollerView::startScrolling()
{
    // A drag entering while the pointer already rests here finds the timer running; without this
    // check it would add an extra step and restart the interval.
    if (m_timer->isActive())
        return;
    Q_EMIT scrollRequested();
    m_timer->start(intervalMs, true, [this] { Q_EMIT scrollRequested(); });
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

DragOperation DirectoryMenuScrollerView::dragEntered(bool)
{
    entered();
    return DragOperation::copy;
}

bool DirectoryMenuScrollerView::dropped(const DragOffer&)
{
    // In Qt a drop ends a drag without a leave event, so the scrolling has to be stopped here;
    // false then says that no files were taken.
    left();
    return false;
}

void DirectoryMenuScrollerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The rows reached their end under the pointer: the scrolling stops, without a report of the pointer leaving.
    stopScrolling();
}
