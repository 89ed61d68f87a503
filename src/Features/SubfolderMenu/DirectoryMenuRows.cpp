/*
 * Shows the subfolders as a list and translates input into signals, leaving decisions to the menu.
 * The model reads items and highlights straight from the shared view model, and the delegate
 * paints them. Mouse and drag moves emit rowHovered, a left release emits rowSelected, and wheel
 * turns go through stepRows(), which scrolls first and then emits stepped so that the highlight
 * can follow. The drag handlers store the row under the pointer in m_dragRow before passing the
 * event to m_drop, because hoverDragRow() and dropped() work on that row.
 */
#include "Features/SubfolderMenu/DirectoryMenuRows.h"

#include "Core/Interaction/DropAction.h"
#include "Views/Shared/PointerOver.h"
#include "Views/Shared/Symbols.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

using DirectoryMenuScrolling::rowHeight;

namespace {

constexpr int rowInset = 5;  // the highlight inside the row
constexpr int textInset = 9; // the name and the chevron inside the highlight
constexpr int chevronWidth = 10;

} // namespace

// Holds a reference, not a copy: the view model has to outlive this model, and its changes show up
// only after reload() or reloadRows().
DirectoryMenuModel::DirectoryMenuModel(DirectoryMenuViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), m_viewModel(viewModel)
{
}

int DirectoryMenuModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : int(m_viewModel.items.size());
}

QVariant DirectoryMenuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_viewModel.items.size())
        return {};
    const DirectoryItem& item = m_viewModel.items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item.name;
    case HasChildrenRole:
        return item.hasChildren;
    case HoveredRole:
        // An empty hoveredIndex equals no row, so without a hover every row answers false.
        return m_viewModel.hoveredIndex == index.row();
    case SelectedRole:
        return m_viewModel.selectedIndex == index.row();
    default:
        return {};
    }
}

// The items have already been replaced by the caller; the reset makes the view forget its old rows
// and read again.
void DirectoryMenuModel::reload()
{
    beginResetModel();
    endResetModel();
}

void DirectoryMenuModel::reloadRows(const QList<int>& rows)
{
    // Out-of-range rows are ignored. Only the highlight roles are announced, so this is not enough
    // after a change of names or items.
    for (int row : rows)
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row), index(row), {HoveredRole, SelectedRole});
}

// Hovered and selected rows look the same. In a row 230 wide starting at 0, the highlight covers 5
// to 224, the chevron starts at 225 - 9 - 10 = 206, and the name runs from 14 for 183 pixels,
// ending 9 before the chevron.
void DirectoryMenuRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const bool active =
        index.data(DirectoryMenuModel::HoveredRole).toBool() || index.data(DirectoryMenuModel::SelectedRole).toBool();
    const QPalette& palette = option.palette;
    const QRect bg = option.rect.adjusted(rowInset, 0, -rowInset, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (active) {
        QPainterPath path;
        path.addRoundedRect(QRectF(bg), 4, 4);
        painter->fillPath(path, palette.color(QPalette::Highlight));
    }
    const QColor textColor = palette.color(active ? QPalette::HighlightedText : QPalette::WindowText);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1.
    const QRect chevron(bg.right() + 1 - textInset - chevronWidth, bg.top(), chevronWidth, bg.height());
    // The chevron's space is kept free in rows without one too, so names are cut at the same place
    // in each row.
    const QRect label(bg.left() + textInset, bg.top(), chevron.left() - textInset - (bg.left() + textInset),
                      bg.height());
    painter->setFont(option.font);
    painter->setPen(textColor);
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(name, Qt::ElideRight, label.width()));
    if (index.data(DirectoryMenuModel::HasChildrenRole).toBool()) {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = Symbols::pixmap(QStringLiteral("chevron.right"), chevronWidth, textColor, dpr);
        painter->drawPixmap(chevron.left(), chevron.top() + (chevron.height() - chevronWidth) / 2, pixmap);
    }
    painter->restore();
}

// Has to match the rowHeight used in the scroll calculations, which multiply it by the row count
// instead of asking the view.
QSize DirectoryMenuRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), int(rowHeight));
}

DirectoryMenuRows::DirectoryMenuRows(Environment environment, QWidget* parent)
    : QListView(parent), m_env(std::move(environment))
{
    setObjectName(QStringLiteral("DirectoryMenuRows"));
    setUniformItemSizes(true);
    // With per-pixel scrolling the scroll bar's value is a pixel offset, as offset() and
    // setOffset() need; per item it would count rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The highlight comes from the model's roles, so the view's own selection is switched off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Otherwise the view would scroll by itself when a drag nears its edge, in addition to the
    // arrows.
    setAutoScroll(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setItemDelegate(new DirectoryMenuRowDelegate(this));
    m_drop.setPointerOver([this] { return pointerOver(viewport(), QCursor::pos()); });
}

// Returns -1 when no row lies under the point, for instance below the last one.
int DirectoryMenuRows::rowAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

qreal DirectoryMenuRows::visibleHeight() const
{
    // The list has no frame and no scroll bars, so its own height is the visible part's; the viewport's geometry
    // follows only once the view has laid itself out, which is too late for the first scroll state.
    return height();
}

qreal DirectoryMenuRows::offset() const
{
    return verticalScrollBar()->value();
}

void DirectoryMenuRows::setOffset(qreal y)
{
    verticalScrollBar()->setValue(int(std::lround(y)));
}

void DirectoryMenuRows::reportScrollState()
{
    const auto rows = model() ? model()->rowCount() : 0;
    const auto state = DirectoryMenuScrolling::scrollState(offset(), visibleHeight(), rows * rowHeight);
    Q_EMIT scrollStateChanged(state.canScrollUp, state.canScrollDown);
}

// Scrolls by whole rows and lets the highlight follow. The new offset is compared with that of the
// previous step, not with the current one: the first step always emits stepped, while a repeated
// step that ends at the same offset, as at the end of the list, does not.
void DirectoryMenuRows::stepRows(int rows)
{
    if (!model())
        return;
    const qreal content = model()->rowCount() * rowHeight;
    const qreal y = DirectoryMenuScrolling::steppedOffset(offset(), rows, visibleHeight(), content);
    setOffset(y);
    // Needed although scrolling reports as well: an unchanged offset moves nothing and would send
    // no state.
    reportScrollState();
    if (!m_previousY || *m_previousY != y)
        Q_EMIT stepped(rows);
    m_previousY = y;
}

void DirectoryMenuRows::scrollToRow(int row)
{
    if (!model())
        return;
    const qreal content = model()->rowCount() * rowHeight;
    // No value means the offset can stay as it is.
    if (const auto y = DirectoryMenuScrolling::offsetShowingRow(row, offset(), visibleHeight(), content)) {
        setOffset(*y);
        reportScrollState();
    }
}

// A row that is only partly in view counts as shown.
bool DirectoryMenuRows::rowIsShown(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return false;
    return visualRect(model()->index(row, 0)).intersects(viewport()->rect());
}

// The view calls this when its scroll position changes, so the arrows stay right whatever caused
// the scrolling.
void DirectoryMenuRows::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    reportScrollState();
}

void DirectoryMenuRows::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // Between or below rows nothing is emitted, and the last highlight stays.
    if (row >= 0)
        Q_EMIT rowHovered(row);
    event->accept();
}

// Accepted without the base class, so a press neither selects nor starts anything. The release
// decides: pressing on row 2 and releasing on row 4 selects row 4.
void DirectoryMenuRows::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void DirectoryMenuRows::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void DirectoryMenuRows::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0)
        Q_EMIT rowSelected(row);
    event->accept();
}

void DirectoryMenuRows::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    Q_EMIT left();
}

void DirectoryMenuRows::wheelEvent(QWheelEvent* event)
{
    // Touchpads usually report pixels, while plain wheels report only an angle, 120 for a usual
    // notch. m_accumY is kept between events because a single one may be too small for a row.
    const bool precise = !event->pixelDelta().isNull();
    const qreal delta = precise ? event->pixelDelta().y() : event->angleDelta().y();
    const int rows = DirectoryMenuScrolling::wheelRows(precise, delta, m_accumY);
    if (rows != 0)
        stepRows(rows);
    // Accepted even when no row was stepped, so the event does not pass on to the panel.
    event->accept();
}

// Emits rowHovered on each drag event, even on the same row; hoverTo() ignores repeats, so the
// opening delay still runs out. Without a modifier reader, Alt counts as not pressed.
DragOperation DirectoryMenuRows::hoverDragRow(bool moveAllowed)
{
    if (m_dragRow >= 0)
        Q_EMIT rowHovered(m_dragRow);
    const bool alt = m_env.modifiers && m_env.modifiers().testFlag(Qt::AltModifier);
    return dropOperation(alt, moveAllowed);
}

DragOperation DirectoryMenuRows::dragEntered(bool moveAllowed)
{
    return hoverDragRow(moveAllowed);
}

DragOperation DirectoryMenuRows::dragUpdated(bool moveAllowed)
{
    return hoverDragRow(moveAllowed);
}

// Takes the same route as the mouse leaving the list, so the menu can clear the highlight.
void DirectoryMenuRows::dragExited()
{
    Q_EMIT left();
}

bool DirectoryMenuRows::dropped(const DragOffer& drag)
{
    // A drop beside the rows has no target folder and is refused.
    if (m_dragRow < 0 || !m_env.dropOnRow)
        return false;
    // An empty payload (the files vanished since the entry) is handed on too: the drop closes the menu either way.
    return m_env.dropOnRow(m_dragRow, DropPayload::read(drag, m_env.modifiers));
}

void DirectoryMenuRows::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragRow = rowAt(event->position().toPoint());
    m_drop.enter(event);
}

void DirectoryMenuRows::dragMoveEvent(QDragMoveEvent* event)
{
    m_dragRow = rowAt(event->position().toPoint());
    m_drop.move(event);
}

void DirectoryMenuRows::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_drop.leave(event);
}

void DirectoryMenuRows::dropEvent(QDropEvent* event)
{
    // Determined again because the drop position decides, not that of the last move.
    m_dragRow = rowAt(event->position().toPoint());
    m_drop.drop(event);
}
