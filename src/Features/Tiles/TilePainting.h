#pragma once

#include "Model/Tile.h"

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;

// The drawing of the tile frame's layers, shared by the frame and its overlay. `bounds` is the tile's drawn extent.
inline constexpr double tileCornerRadius = 8.0;

// The fill of a tile: a black shade while a drag hovers it or it is pressed (outside layout mode), else its tint
// (clear: none), each at its level of Emphasis.
QColor tileFill(TileColor tint, bool hovered);

void paintLayoutBackground(QPainter& p, const QRectF& bounds, const QPalette& palette, bool solid);
// A tile's rounded shape: its fill and a border (dashed while a drag runs). Copied from a drawing kept for its look
// where the painter allows (whole device pixels, moved only, drawn whole), else drawn in place by drawTileShape().
void paintTileShape(QPainter& p, const QRectF& bounds, TileColor tint, bool hovered, bool dashed,
                    const QPalette& palette);
void drawTileShape(QPainter& p, const QRectF& bounds, TileColor tint, bool hovered, bool dashed,
                   const QPalette& palette);
// The line that grows from the centre while the hover delay runs: 4 high, 4 above the bottom edge.
void paintHoverLine(QPainter& p, const QRectF& bounds, double width);
void paintFocusRing(QPainter& p, const QRectF& bounds);
void paintDebugLabel(QPainter& p, const QRectF& bounds, const TilePosition& position, const QPalette& palette);
