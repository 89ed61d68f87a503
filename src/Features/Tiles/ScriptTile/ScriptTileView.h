#pragma once

#include "Features/Tiles/TileStandardView.h"
#include "Model/ScriptTile.h"

// A script tile's content: the script's file icon above its file name.
class ScriptTileView : public TileStandardView {
    Q_OBJECT
public:
    ScriptTileView(const Tile& tile, ScriptTilePtr scriptTile, QWidget* parent = nullptr);

private:
    ScriptTilePtr m_scriptTile;
};
