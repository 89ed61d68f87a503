#pragma once

#include "Model/Tile.h"

#include <QMenu>
#include <QUuid>

#include <functional>

class AppState;

// The entries every tile's context menu has (a kind's own entries live in its folder, beside its renderer). Each
// keeps copies of what it needs (the tile, an id) and acts through the data model on screen when chosen; with no
// data model they do nothing.

// "Color": one entry per tint; choosing one saves the tile's new tint (the panel sizes stay as they are).
class TileColorMenu : public QMenu {
    Q_OBJECT
public:
    TileColorMenu(AppState* state, const Tile& tile, QWidget* parent = nullptr);
    static QString text(TileColor tint);
};

// "Size": the five tile sizes; choosing one saves the tile's new size and recomputes the panel sizes.
class TileSizeMenu : public QMenu {
    Q_OBJECT
public:
    TileSizeMenu(AppState* state, const Tile& tile, QWidget* parent = nullptr);
    struct Choice {
        const char* text;
        int width;
        int height;
    };
    static const QList<Choice>& choices();
};

namespace TileMenuEntries {
// "Remove": removes the tile with `id`.
QAction* remove(AppState* state, const QUuid& id, QObject* parent);
// "Remove All...": removes every tile of the set at once (no question asked).
QAction* removeAll(AppState* state, QObject* parent);
} // namespace TileMenuEntries

// The whole context menu of a tile, built when it is about to show: in layout mode the Size menu comes first,
// otherwise the kind's own entries (`addKindEntries`, when given) and a divider; then Color, a divider, "Remove" and
// "Remove All...". Each kind fills its menu through this from its renderer (TileRenderer::fillMenu).
namespace TileContextMenu {
void fill(QMenu* menu, AppState* state, const Tile& tile, const std::function<void()>& addKindEntries = {});
} // namespace TileContextMenu
