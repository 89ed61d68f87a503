#pragma once

#include "Model/Tile.h"
#include "Model/ViewContext.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class DragLauncher;
class QMimeData;
class TileGridDropCells;
class TileRendererRegistry;
class TileView;

// The grid of tiles both panels show: each tile on its cells through its kind's renderer. In the control panel's
// layout mode (with reordering allowed) a field of drop cells lies under the tiles: a tile pressed and dragged
// travels by its id in a private type, the cells where it would land light up, and a drop on a cell moves it there;
// a folder dragged in from a file manager becomes a new folder tile at the cell.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    struct Options {
        ViewContext context = ViewContext::control;
        bool allowReordering = true;
    };

    TileGrid(AppState* appState, const TileRendererRegistry* registry, DragLauncher* launcher, Options options,
             QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The tile widget of a tile id, or null.
    TileView* tileView(const QUuid& id) const { return m_views.value(id); }
    TileGridDropCells* dropCells() const { return m_cells; }
    // Whether the drop cells are shown (layout mode in the control panel).
    bool showsDropCells() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void syncTiles();
    void applyLayoutMode();
    void updateFieldSize();
    void updateActiveTile();
    void startMove();
    QList<Tile> tiles() const;
    bool acceptsDrag(const QMimeData* mime) const;

    QPointer<AppState> m_appState;
    const TileRendererRegistry* m_registry;
    DragLauncher* m_launcher;
    Options m_options;
    TileGridDropCells* m_cells;
    QHash<QUuid, TileView*> m_views;
    // The press of a possible move in layout mode.
    std::optional<Tile> m_pressedTile;
    QPoint m_pressPoint;
};
