#pragma once

#include "Model/Tile.h"

#include <QList>
#include <QUrl>

// What a shelf tile shows of its files: the newest three, newest first, and how many there are.
struct ShelfPile {
    QList<QUrl> newest; // at most three
    int fileCount = 0;

    static ShelfPile of(const QList<QUrl>& stashedFiles);
};

// The side of a shelf's file icons on a tile of `size`: 24 on a one-cell-high tile up to two wide, 64 on a 4 by 4
// tile, 32 otherwise.
int shelfIconSide(const TileSize& size);
// Whether the "N files" line shows: on a tile at least two cells high that holds files.
bool shelfShowsCountLine(const TileSize& size, int fileCount);
