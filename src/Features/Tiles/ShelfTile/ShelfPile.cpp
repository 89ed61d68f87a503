/*
 * Works out what a shelf tile shows from its file list and its size in cells.
 */
#include "Features/Tiles/ShelfTile/ShelfPile.h"

ShelfPile ShelfPile::of(const QList<QUrl>& stashedFiles)
{
    ShelfPile pile;
    pile.fileCount = static_cast<int>(stashedFiles.size());
    // The newest file is last in the list: from a, b, c, d this takes d, c, b, while fileCount
    // stays 4.
    for (qsizetype i = stashedFiles.size() - 1; i >= 0 && pile.newest.size() < 3; --i)
        pile.newest.append(stashedFiles.at(i));
    return pile;
}

int shelfIconSide(const TileSize& size)
{
    if (size.width == 1 || size.width == 2)
        return size.height == 1 ? 24 : 32;
    if (size.width == 4 && size.height == 4)
        return 64;
    return 32;
}

bool shelfShowsCountLine(const TileSize& size, int fileCount)
{
    return size.height >= 2 && fileCount >= 1;
}
