#pragma once

#include "Model/Tile.h"
#include "Model/TileGridCoordinate.h"
#include "Model/TileGridSize.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>

#include <optional>

class AppState;
class ControlPanelState;

// The private type in which a tile moved in layout mode travels: its id's text.
inline constexpr char tileIdMimeType[] = "application/x-quillmarsh-tile-id";

// What a drop on a cell brings: the id of a tile moved by this program, and folders dragged in.
struct GridDropContent {
    QString tileId;
    QList<QUrl> folders;
};

// The drop cells of layout mode, without the widget: which cell a drag is over (the cells' enter and exit are
// played on every change of cell, so the count of targeted cells and its log lines stay as the cells report them),
// which cells light up where the dragged tile would land, and what a drop on a cell does.
class TileGridDropCells : public QObject {
    Q_OBJECT
public:
    explicit TileGridDropCells(AppState* appState, QObject* parent = nullptr);

    // The field's size in cells; cells outside it take no drags.
    TileGridSize size() const { return m_size; }
    void setSize(TileGridSize size);

    // The drag is over `cell` now (nothing: over no cell of the field).
    void hover(std::optional<TileGridCoordinate> cell);
    // The drag left the field.
    void leave() { hover(std::nullopt); }
    // The drop on `cell`: a tile id moves that tile so that its grabbed cell lands there, and the first folder
    // becomes a new 2 by 2 folder tile at the cell itself; either is kept inside the field (see landing()). Whether a
    // tile was moved or made: only then has the grid taken the drop.
    bool drop(TileGridCoordinate cell, const GridDropContent& content);

    // Whether the cell shows lit: inside the area the dragged tile (or a new 2 by 2 folder tile) would cover.
    bool isLit(int x, int y) const;
    // The cells a tile of `extent` covers when it is dropped on `cell`, grabbed at its cell `grab`: its top-left cell
    // is `cell` less `grab`, moved back inside the field where the tile would stick out of it (to the field's first
    // cell where the tile is larger than the field). What lights up is where the tile lands.
    QRect landing(TileGridCoordinate cell, TileSize extent, TileGridCoordinate grab) const;
    int targetCounter() const { return m_targetCounter; }

Q_SIGNALS:
    // The lit cells may have changed.
    void highlightChanged();

private:
    void targeted(TileGridCoordinate cell, bool on);
    void setTargetCounter(int value);
    bool moveTile(const QString& id, TileGridCoordinate cell);
    bool addFolderTile(const QUrl& folder, TileGridCoordinate cell);
    ControlPanelState* panel() const;
    bool inField(const TileGridCoordinate& cell) const;

    QPointer<AppState> m_appState;
    TileGridSize m_size{0, 0};
    std::optional<TileGridCoordinate> m_current;
    int m_targetCounter = 0;
};
