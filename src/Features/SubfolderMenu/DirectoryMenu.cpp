/*
 * Runs one level of the menu from listing to closing. load() fetches the rows,
 * sizeAndPositionPanel() and showPanel() bring them up, and from then on signals from the row list
 * drive the hover state in m_viewModel, which the model reads when rows are redrawn. A hover that
 * lasts starts openChildMenu(), which builds a hidden level and attaches it to the cascade only
 * when its listing arrives and is still wanted. Closing by any route goes through closeCascade(),
 * with closeLevel() doing this level's share.
 */
#include "Features/SubfolderMenu/DirectoryMenu.h"

#include "Core/Interaction/Containment.h"
#include "Features/SubfolderMenu/DirectoryMenuRows.h"
#include "Features/SubfolderMenu/DirectoryMenuScrollerView.h"
#include "Features/SubfolderMenu/DirectoryPanelPositioning.h"
#include "Services/Log.h"
#include "Services/Logger.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

namespace {

// Applied on both sides, this makes up the 10 pixels that sizeAndPositionPanel() adds to the
// height of the rows.
constexpr int contentInset = 5;
constexpr int arrowHeight = 22;
constexpr int cornerRadius = 6;
// Raised in the constructor and lowered in closeLevel(), so a closed level that still waits for
// its deletion is not counted.
int g_openMenus = 0;

QString describeIndex(std::optional<int> index)
{
    return index ? QStringLiteral("Optional(%1)").arg(*index) : QStringLiteral("nil");
}

QString describeFlag(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The timers are made from m_env because environment has been moved from by then; this relies on
// m_env being declared before both timers in the class.
DirectoryMenu::DirectoryMenu(std::shared_ptr<DirectoryProviding> provider, SelectHandler select, DropHandler drop,
                             const QRectF& anchorInScreen, DirectoryMenuEnvironment environment,
                             DirectoryMenu* parentLevel)
    : QWidget(parentLevel, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                               | Qt::NoDropShadowWindowHint),
      m_provider(std::move(provider)), m_select(std::move(select)), m_drop(std::move(drop)),
      m_env(std::move(environment)), m_anchorInScreen(anchorInScreen), m_hoverTimer(m_env.time->makeTimer()),
      m_pointerTimer(m_env.time->makeTimer())
{
    setObjectName(QStringLiteral("DirectoryMenu"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing must only hide the widget: the cascade and the holder of the root still refer to it
    // afterwards and delete it with deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    setMouseTracking(true);
    // resizeEvent() uses the row list and both arrows, which do not exist yet. That works because
    // Qt holds back the resize event of a hidden widget until it is shown.
    resize(int(menuWidth), int(maxHeight));

    m_model = new DirectoryMenuModel(m_viewModel, this);
    m_rows = new DirectoryMenuRows({m_env.modifiers,
                                    [this](int row, const DropPayload& payload) {
                                        // A row number is checked against the current items, as a
                                        // listing may have replaced them. Returning false tells
                                        // the row list that nothing was handed over.
                                        if (row < 0 || row >= m_viewModel.items.size() || !m_drop)
                                            return false;
                                        return m_drop(m_viewModel.items.at(row).url, payload);
                                    }},
                                   this);
    m_rows->setModel(m_model);
    connect(m_rows, &DirectoryMenuRows::rowHovered, this, &DirectoryMenu::hoverTo);
    connect(m_rows, &DirectoryMenuRows::left, this, [this] { panelHover(false); });
    connect(m_rows, &DirectoryMenuRows::rowSelected, this, [this](int row) {
        if (row < 0 || row >= m_viewModel.items.size())
            return;
        // A copy, so the URL does not depend on the items staying as they are while the handler
        // runs. The handler comes first, then the whole branch from this level down closes.
        const QUrl url = m_viewModel.items.at(row).url;
        if (m_select)
            m_select(url);
        close();
    });
    connect(m_rows, &DirectoryMenuRows::stepped, this, &DirectoryMenu::step);
    // Connected before the arrows are made, which is why updateScrollArrows() accepts null arrows.
    connect(m_rows, &DirectoryMenuRows::scrollStateChanged, this, &DirectoryMenu::updateScrollArrows);

    m_scrollUp = new DirectoryMenuScrollerView(DirectoryMenuScrollerView::Direction::up, m_env.time->makeTimer(), this);
    m_scrollDown =
        new DirectoryMenuScrollerView(DirectoryMenuScrollerView::Direction::down, m_env.time->makeTimer(), this);
    for (DirectoryMenuScrollerView* arrow : {m_scrollUp, m_scrollDown}) {
        connect(arrow, &DirectoryMenuScrollerView::hoverChanged, this, &DirectoryMenu::setHoverSuppressed);
        arrow->hide();
    }
    connect(m_scrollUp, &DirectoryMenuScrollerView::scrollRequested, this, [this] { step(-1); });
    connect(m_scrollDown, &DirectoryMenuScrollerView::scrollRequested, this, [this] { step(1); });
    m_scrollDown->raise();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The levels step aside while the program is not in front; they are not closed.
        if (state == Qt::ApplicationInactive && isVisible())
            hide();
    });
    ++g_openMenus;
}

// A level deleted without being closed still has to stop its timers and lower the open count. It
// happens here because the overrides and members that closeLevel() uses are gone once the base
// destructors run.
DirectoryMenu::~DirectoryMenu()
{
    if (!isClosing())
        closeCascade();
}

QString DirectoryMenu::describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

int DirectoryMenu::openMenuCount()
{
    return g_openMenus;
}

// The downcast holds because replaceChild() is given nothing but DirectoryMenu objects here; a
// null child stays null.
DirectoryMenu* DirectoryMenu::childMenu() const
{
    return static_cast<DirectoryMenu*>(childLevel());
}

void DirectoryMenu::load(const QUrl& folder, std::function<void(LoadOutcome)> done, std::function<void()> accessGranted)
{
    m_urlString = folder.toString(QUrl::FullyEncoded);
    // The window is named after its folder, for window lists and display tests.
    setWindowTitle(QDir(folder.toLocalFile()).dirName());
    // Passing this as the context brings the continuation to the menu's thread and drops it if the
    // menu is destroyed first, so the captured this stays valid.
    m_provider->fetch(folder).then(this, [this, done = std::move(done), accessGranted = std::move(accessGranted)](
                                             const DirectoryFetchResult& result) {
        // A listing that failed still counts as granted, since the folder was reached; only
        // refused access skips the call.
        if (result.status != DirectoryFetchResult::Status::accessDenied && accessGranted)
            accessGranted();
        const LoadOutcome outcome = applyListing(result);
        if (done)
            done(outcome);
    });
}

DirectoryMenu::LoadOutcome DirectoryMenu::applyListing(const DirectoryFetchResult& result)
{
    switch (result.status) {
    case DirectoryFetchResult::Status::accessDenied:
        return LoadOutcome::accessDenied;
    case DirectoryFetchResult::Status::failed:
        Logger::log(QStringLiteral("Failed to fetch directory items: ") + result.error);
        return LoadOutcome::nothingToShow;
    case DirectoryFetchResult::Status::listed:
        break;
    }
    if (result.items.isEmpty())
        return LoadOutcome::nothingToShow;
    // Both indexes refer to positions in the old list and are cleared with it; otherwise a new
    // folder's row could appear highlighted. The items are replaced before reload(), because the
    // model keeps no copy and reads them from m_viewModel.
    m_viewModel.items = result.items;
    m_viewModel.hoveredIndex.reset();
    m_viewModel.selectedIndex.reset();
    m_model->reload();
    m_rows->reportScrollState();
    return LoadOutcome::rows;
}

void DirectoryMenu::sizeAndPositionPanel(QScreen* sourceScreen)
{
    // Three rows ask for 3 * 22 + 10 = 76 pixels. This is only the wish; the positioning returns
    // the frame that is used.
    const QSizeF desired(menuWidth, m_viewModel.items.size() * DirectoryMenuScrolling::rowHeight + 10);
    const QRectF frame = DirectoryPanelPositioning({m_anchorInScreen, desired, 4.0}).frame(sourceScreen);
    Logger::log(QStringLiteral("Directory menu sizeAndPositionPanel: ") + describe(frame));
    setGeometry(frame.toRect());
    // From here on the geometry is meaningful, so checkPointer() may compare the pointer with it.
    m_placed = true;
    m_rows->reportScrollState();
}

void DirectoryMenu::showPanel()
{
    show();
    raise();
}

void DirectoryMenu::startMousePositionObserver()
{
    QLOG(QStringLiteral("Starting directory menu mouse position observer"));
    m_pointerTimer->start(pointerCheckMs, true, [this] { checkPointer(); });
}

// Closes the menu only if two checks in a row find the pointer at the same spot outside the chain
// and the anchor. With checks 400 ms apart, a pointer that stops outside just after one check is
// recorded at the next and closes the menu at the one after, nearly 800 ms later. A pointer that
// keeps moving, for instance across a gap towards a child, keeps the menu open.
void DirectoryMenu::checkPointer()
{
    if (!m_placed || isClosing())
        return;
    const QPoint p = m_env.pointerPosition();
    const bool still = p == m_previousPointer;
    if (still && !chainContains(p) && !platformContains(m_anchorInScreen, p)) {
        m_previousPointer = p;
        close();
        return;
    }
    m_previousPointer = p;
}

void DirectoryMenu::stopObserver()
{
    QLOG(QStringLiteral("Stopping observer"));
    m_pointerTimer->stop();
}

// Hides the non-virtual QWidget::close(), so calls on a DirectoryMenu take the lower levels along.
// A close that arrives from the window system reaches the same cascade through closeEvent().
void DirectoryMenu::close()
{
    closeCascade();
}

QRectF DirectoryMenu::levelFrame() const
{
    return QRectF(geometry());
}

// Stopping the hover timer keeps a closing level from opening a child, and cutting the two scroll
// connections keeps late scrolling from touching the highlight or the arrows. The qualified
// QWidget::close() is needed: it hides the window and sends closeEvent(), which finds isClosing()
// set and does not start the cascade again.
void DirectoryMenu::closeLevel()
{
    m_hoverTimer->stop();
    disconnect(m_rows, &DirectoryMenuRows::stepped, this, nullptr);
    disconnect(m_rows, &DirectoryMenuRows::scrollStateChanged, this, nullptr);
    stopObserver();
    --g_openMenus;
    QWidget::close();
}

// Deletion waits for the event loop because the child's own event handler may be what led here.
void DirectoryMenu::releaseChild(CascadeLevel* child)
{
    static_cast<DirectoryMenu*>(child)->deleteLater();
}

void DirectoryMenu::closeEvent(QCloseEvent* event)
{
    if (!isClosing())
        closeCascade();
    event->accept();
}

// Moves the highlight and restarts the opening delay. Going from row 2 to row 3 stops the delay of
// row 2, makes its listing stale, redraws it, closes its child, then redraws row 3 and starts 200
// ms for it. Repeated moves within one row return early; restarting the delay on each would keep a
// child from opening under a pointer that trembles.
void DirectoryMenu::hoverTo(int row)
{
    const std::optional<int> old = m_viewModel.hoveredIndex;
    m_viewModel.hoveredIndex = row;
    Logger::log(QStringLiteral("Hovering to: %1 from %2").arg(row).arg(describeIndex(old)));
    Logger::log(QStringLiteral("old: %1, new: %2 are equal: %3")
                    .arg(describeIndex(old), QString::number(row), describeFlag(old && *old == row)));
    if (old) {
        if (*old == row)
            return; // the pending delay keeps running
        // A listing still on its way for the row left behind opens nothing.
        m_hoverTimer->stop();
        childRequests().invalidate();
        if (m_rows->rowIsShown(*old)) {
            Logger::log(
                QStringLiteral("old item: %1, switching it off, and closing any submenu").arg(describeRow(*old)));
            reloadRows({old});
            closeChild();
        }
    }
    if (!m_rows->rowIsShown(row))
        return;
    Logger::log(QStringLiteral("new item: ") + describeRow(row));
    reloadRows({row});
    // The delay may end after the level was deleted, so the callback tests a guarded pointer
    // instead of capturing this.
    QPointer<DirectoryMenu> self(this);
    m_hoverTimer->start(hoverDelayMs, false, [self, row] {
        if (self)
            self->openChildMenu(row);
    });
}

QString DirectoryMenu::describeRow(int row) const
{
    const QString name = row >= 0 && row < m_viewModel.items.size() ? m_viewModel.items.at(row).name : QString();
    return QStringLiteral("DirectoryMenuItem(index: %1, name: %2)").arg(row).arg(name);
}

// Starts the listing for a child of the given row. The hovered row is compared again because the
// pointer may have left during the delay; an empty hoveredIndex is unequal to any row and stops
// here too.
void DirectoryMenu::openChildMenu(int row)
{
    if (isClosing() || row < 0 || row >= m_viewModel.items.size() || m_viewModel.hoveredIndex != row)
        return;
    // Copied because the callback below runs later, when m_viewModel.items may have been replaced.
    const DirectoryItem item = m_viewModel.items.at(row);
    if (!item.hasChildren)
        return;
    // Taking a new number makes the answers to earlier requests stale, so two listings that finish
    // out of order cannot both open a level.
    const quint64 request = childRequests().next();
    const QRectF anchor = rowInScreen(row);
    // The new level is a Qt child of this one and thus deleted with it, but it joins the cascade
    // only in replaceChild(). Until then each exit of the callback has to discard it.
    auto* pending = new DirectoryMenu(m_env.makeProvider(), m_select, m_drop, anchor, m_env, this);
    QPointer<DirectoryMenu> guard(pending);
    pending->load(item.url, [this, guard, request, row, item, anchor](LoadOutcome outcome) {
        DirectoryMenu* child = guard;
        if (!child)
            return;
        // Only the answer to the newest request opens a level, and not once the pointer rests on another row.
        if (!childRequests().isCurrent(request) || isClosing()
            || (m_viewModel.hoveredIndex && *m_viewModel.hoveredIndex != row)) {
            discardChild(child);
            return;
        }
        // Refused access leaves a child that is already open in place, while an empty or failed
        // listing closes it.
        switch (outcome) {
        case LoadOutcome::accessDenied:
            Logger::log(QStringLiteral("failed to access %1: Failed to access the resource").arg(item.url.toString()));
            discardChild(child);
            return;
        case LoadOutcome::nothingToShow:
            discardChild(child);
            closeChild();
            return;
        case LoadOutcome::rows:
            break;
        }
        // Placed while still hidden, because the pointer test below needs the child's real frame.
        child->sizeAndPositionPanel(screen());
        // The pointer may have left the rows on its way to where the child appears: with no row hovered, the child
        // still opens while the pointer is over this level, its open levels or the child's own frame.
        if (!m_viewModel.hoveredIndex) {
            const QPoint pointer = m_env.pointerPosition();
            if (!chainContains(pointer) && !platformContains(child->levelFrame(), pointer)) {
                discardChild(child);
                return;
            }
        }
        Logger::log(QStringLiteral("Showing directory menu for %1 as root ? false, at %2")
                        .arg(item.url.toLocalFile(), describe(anchor)));
        // The new level takes the place of the open one before it is shown, so two children of one
        // level are not on screen together.
        replaceChild(child);
        child->showPanel();
    });
}

// Closing first stops the timers and corrects the open count. The deletion is deferred because
// this runs inside the callback of the child's own load().
void DirectoryMenu::discardChild(DirectoryMenu* child)
{
    child->close();
    child->deleteLater();
}

// visualRect() is relative to the viewport, so only the corner is mapped to the screen; the size
// carries over unchanged.
QRectF DirectoryMenu::rowInScreen(int row) const
{
    const QRect local = m_rows->visualRect(m_model->index(row));
    return QRectF(QRect(m_rows->viewport()->mapToGlobal(local.topLeft()), local.size()));
}

// Redraws the hovered row on entry and clears the highlight on a real exit. It leaves an open
// child alone, and a listing under way may still open its level, since openChildMenu() then
// decides by the pointer's position.
void DirectoryMenu::panelHover(bool entered)
{
    if (m_hoverSuppressed > 0 || !m_viewModel.hoveredIndex)
        return;
    const int row = *m_viewModel.hoveredIndex;
    if (!m_rows->rowIsShown(row))
        return;
    if (entered) {
        Logger::log(QStringLiteral("Item at index %1 is hovered").arg(row));
        reloadRows({row});
        return;
    }
    // A drag that moves onto a scroll arrow leaves the rows but not the panel.
    if (isVisible() && platformContains(levelFrame(), m_env.pointerPosition()))
        return;
    Logger::log(childMenu()
                    ? QStringLiteral("Item at index %1 is no longer hovered and set inactive").arg(row)
                    : QStringLiteral("Item at index %1 is no longer hovered because childMenu is nil").arg(row));
    m_viewModel.hoveredIndex.reset();
    reloadRows({row});
}

void DirectoryMenu::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    panelHover(true);
}

void DirectoryMenu::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    panelHover(false);
}

// A counter rather than a flag, because there are two arrows: if the pointer enters the second
// before the first reports its exit, the count goes 1, 2, 1 and hovering stays suppressed. The
// lower bound of 0 keeps an unmatched exit from cancelling a later entry.
void DirectoryMenu::setHoverSuppressed(bool suppressed)
{
    m_hoverSuppressed = std::max(0, m_hoverSuppressed + (suppressed ? 1 : -1));
    if (suppressed)
        m_hoverTimer->stop();
}

// Reached from the arrows and from the list's stepped signal. It scrolls through scrollToRow(),
// which does not emit stepped, so the two do not call each other in a loop.
void DirectoryMenu::step(int rows)
{
    const auto [base, next] = m_viewModel.moveHover(rows);
    reloadRows({base, next});
    if (next)
        scrollToRow(*next);
}

void DirectoryMenu::scrollToRow(int row)
{
    m_rows->scrollToRow(row);
}

void DirectoryMenu::updateScrollArrows(bool canScrollUp, bool canScrollDown)
{
    // isHidden() tells the arrow's own setting, whereas isVisible() would be false for both arrows
    // as long as the panel itself is not on screen. An arrow is touched only when its setting has
    // to change.
    const auto apply = [](DirectoryMenuScrollerView* arrow, bool canScroll) {
        if (arrow && arrow->isHidden() == canScroll)
            arrow->setVisible(canScroll);
    };
    apply(m_scrollUp, canScrollUp);
    apply(m_scrollDown, canScrollDown);
}

// Drops empty entries and repeats, so callers can pass an old and a new row without checking them:
// 3 and 3 become a single redraw of row 3.
void DirectoryMenu::reloadRows(const QList<std::optional<int>>& rows)
{
    QList<int> present;
    for (const auto& row : rows)
        if (row && !present.contains(*row))
            present.append(*row);
    m_model->reloadRows(present);
}

void DirectoryMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = palette().color(QPalette::Window);
    painter.fillRect(rect(), fill);
    QPainterPath outline;
    // Half a pixel inwards puts the one-pixel line on pixel centres, keeping it sharp and wholly
    // inside the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(outline);
}

// Lays out the list inside the inset and the arrows over its top and bottom edges. A panel of 240
// by 76 gives the list 230 by 66, exactly three rows of 22.
void DirectoryMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect inner = rect().adjusted(contentInset, contentInset, -contentInset, -contentInset);
    m_rows->setGeometry(inner);
    m_scrollUp->setGeometry(contentInset, 0, width() - 2 * contentInset, arrowHeight);
    m_scrollDown->setGeometry(contentInset, height() - arrowHeight, width() - 2 * contentInset, arrowHeight);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The mask cuts off the corners that paintEvent() fills, so the window itself has the rounded
    // shape.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    // Comes last because the list's new height decides which arrows are needed.
    m_rows->reportScrollState();
}
