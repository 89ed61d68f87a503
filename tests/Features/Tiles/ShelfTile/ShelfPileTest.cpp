/*
 * Checks the shelf pile's rules as plain functions of files and tile size, with no window or
 * application state. Each test walks a table of inputs and expected results: the files shown, the
 * icon side and the count line.
 */
#include "Features/Tiles/ShelfTile/ShelfPile.h"

#include <gtest/gtest.h>

TEST(ShelfPile, NewestThreeNewestFirstWithTheirCount)
{
    const QUrl a = QUrl::fromLocalFile("/a"), b = QUrl::fromLocalFile("/b"), c = QUrl::fromLocalFile("/c"),
               d = QUrl::fromLocalFile("/d");
    struct Case {
        QList<QUrl> parked;
        QList<QUrl> newest;
    };
    const Case cases[] = {{{}, {}}, {{a}, {a}}, {{a, b, c}, {c, b, a}}, {{a, b, c, d}, {d, c, b}}};
    for (const Case& row : cases) {
        const ShelfPile pile = ShelfPile::of(row.parked);
        EXPECT_EQ(pile.newest, row.newest);
        EXPECT_EQ(pile.fileCount, row.parked.size());
    }
}

TEST(ShelfPile, IconSideAndCountLineBySize)
{
    struct Case {
        TileSize size;
        int side;
        bool countLineWithFiles;
    };
    // Height alone decides the count line here: 4x1 goes without, 1x2 has it. The side follows
    // both: 2x1 gives 24, 4x1 gives 32, 4x4 gives 64.
    const Case cases[] = {{{1, 1}, 24, false}, {{2, 1}, 24, false}, {{4, 1}, 32, false}, {{1, 2}, 32, true},
                          {{2, 2}, 32, true},  {{4, 2}, 32, true},  {{4, 4}, 64, true},  {{3, 3}, 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        EXPECT_EQ(shelfIconSide(c.size), c.side);
        EXPECT_EQ(shelfShowsCountLine(c.size, 3), c.countLineWithFiles);
        EXPECT_FALSE(shelfShowsCountLine(c.size, 0));
    }
}
