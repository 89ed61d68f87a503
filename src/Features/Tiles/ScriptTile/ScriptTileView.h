#pragma once

#include "Features/Tiles/TileStandardView.h"
#include "Model/ScriptTile.h"

class FlashBackground;

// A script tile's content: the script's file icon above its file name, over a flash background that turns red once
// for each toggle of the record's flashFail (a drop that could not be handed over).
class ScriptTileView : public TileStandardView {
    Q_OBJECT
public:
    ScriptTileView(const Tile& tile, ScriptTilePtr scriptTile, QWidget* parent = nullptr);

    FlashBackground* failFlash() const { return m_fail; }

protected:
    void paintUnder(QPainter& p, const QRect& bounds) override;

private:
    ScriptTilePtr m_scriptTile;
    FlashBackground* m_fail;
};
