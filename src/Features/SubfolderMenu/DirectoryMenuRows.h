#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/FileDropTarget.h"
#include "Features/SubfolderMenu/DirectoryMenuViewModel.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

// The rows of one menu level as a list model over the level's view model. Looks (hovered, selected) are read from
// the view model when a row is painted; reloadRows() repaints the rows whose look changed.
class DirectoryMenuModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HasChildrenRole = Qt::UserRole + 1, HoveredRole, SelectedRole };

    explicit DirectoryMenuModel(DirectoryMenuViewModel& viewModel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // After the view model's items were replaced.
    void reload();
    void reloadRows(const QList<int>& rows);

private:
    DirectoryMenuViewModel& m_viewModel;
};

// Paints one 22-pixel row: the highlight inset 5 pixels, the folder name as plain text cut at its end, and a chevron
// when the folder holds subfolders.
class DirectoryMenuRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list of rows: scrolls by whole rows (wheel and trackpad), reports the row under the pointer or a drag, a click
// on a row and a drop on a row. Each row is a drop target for local files only.
class DirectoryMenuRows final : public QListView, private FileDropDecisions {
    Q_OBJECT
public:
    // What a drop on a row does, and what decides its operation.
    struct Environment {
        // The keyboard modifiers now: Alt and the "defaultAction" setting decide the operation offered.
        ModifierReader modifiers;
        // Hands a drop on `row` over; true when it was handed over.
        std::function<bool(int row, const DropPayload& payload)> dropOnRow;
    };

    explicit DirectoryMenuRows(Environment environment, QWidget* parent = nullptr);

    // Scrolls by `rows` rows, held to the ends; reports the scroll state, and `stepped` unless the offset is the one
    // reported last (the first step always reports).
    void stepRows(int rows);
    // Brings a row into view, scrolling as little as possible.
    void scrollToRow(int row);
    void reportScrollState();
    qreal offset() const;
    qreal visibleHeight() const;
    // Whether a row is at least partly in view.
    bool rowIsShown(int row) const;

Q_SIGNALS:
    void rowHovered(int row);
    // The pointer or a drag left the rows (for the panel's own reaction).
    void left();
    void rowSelected(int row);
    // Scrolled by `rows` rows (wheel, trackpad): see DirectoryMenu::step.
    void stepped(int rows);
    // After every scroll: whether the rows can scroll further up and down.
    void scrollStateChanged(bool canScrollUp, bool canScrollDown);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowAt(const QPoint& viewportPos) const;
    void setOffset(qreal y);
    // The row under a drag, taken from each drag event before it goes to the drop target.
    DragOperation dragEntered(bool moveAllowed) override;
    DragOperation dragUpdated(bool moveAllowed) override;
    void dragExited() override;
    bool dropped(const DragOffer& drag) override;
    DragOperation hoverDragRow(bool moveAllowed);

    Environment m_env;
    FileDropTarget m_drop{this};
    int m_dragRow = -1;

    qreal m_accumY = 0;
    std::optional<qreal> m_previousY;
};
