#pragma once

#include "Model/Tile.h"
#include "Model/ViewContext.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class QMenu;
class TileRendererRegistry;

// Builds the context menu of `tile` when a secondary click asks for it, parented to `parent`; null (or an empty
// menu) when the tile has none.
using TileMenuFactory = std::function<std::unique_ptr<QMenu>(const Tile& tile, QWidget* parent)>;

// One tile on a grid: the widget its kind's renderer builds, centred in the tile's cells at the tile's drawn extent.
// Without a renderer, or when the renderer finds no record, the tile shows nothing and still holds its cells.
//
// The kind's widget (and with it the service and flags it captured) is built anew whenever the tile changes, the
// set on screen is replaced, or the model's records of the tile's kind change, so it never serves a record that is
// gone.
class TileView : public QWidget {
    Q_OBJECT
public:
    TileView(const Tile& tile, const TileRendererRegistry* registry, AppState* appState, ViewContext context,
             TileMenuFactory makeMenu = {}, QWidget* parent = nullptr);

    const Tile& tile() const { return m_tile; }
    // Takes the tile's new placement; a change of kind, size or tint builds its widget anew.
    void setTile(const Tile& tile);
    // The kind's widget, or null.
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A secondary click opens the menu the factory builds for the tile.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void placeContent();

    Tile m_tile;
    const TileRendererRegistry* m_registry;
    QPointer<AppState> m_appState;
    ViewContext m_context;
    TileMenuFactory m_makeMenu;
    QPointer<QWidget> m_content;
    bool m_rebuildQueued = false;
};
