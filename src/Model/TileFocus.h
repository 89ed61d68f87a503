#pragma once

#include "Model/FocusDirection.h"
#include "Model/Tile.h"

#include <QList>
#include <QUuid>

#include <optional>

// Keyboard focus between tiles, as pure functions of the tile list.
namespace TileFocus {

// The top-left tile: smallest column, then smallest row; the earlier tile wins a tie. Nothing for no tiles.
std::optional<QUuid> firstTile(const QList<Tile>& tiles);

// The tile to focus after a move from `focused` in `direction`. A focus that is not in the list moves to the first
// tile of the list (by order, not position); with no tile in that direction the focus stays.
std::optional<QUuid> moveFocus(const QList<Tile>& tiles, const std::optional<QUuid>& focused, FocusDirection direction);

} // namespace TileFocus
