/*
 * Drives a TileGrid with mouse, drag and context menu events and checks where tiles land, which
 * cells light up and what state remains. makeGrid stores a set of shelves, loads it into the app
 * state and builds the grid over it; startMoveAt then begins a move through the fake launcher,
 * which holds the drag's data. A test hands that data back to the grid with send, as enter, move
 * and drop events, and reads the result from the data model, the control panel state and litCells.
 * The model changes at the drop, while launcher.finish ends the move, so it comes after the drop
 * or leave.
 */
#include "Features/Grid/TileGrid.h"
#include "Features/Grid/TileGridDropCells.h"
#include "Features/Grid/TileGridLayout.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileView.h"
#include "Model/Uuid.h"
#include "Platform/LogStore.h"
#include "Root/AppStateFixture.h"
#include "Services/Log.h"
#include "fakes/FakeInteraction.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Middle of a cell in the grid's own coordinates. With the 44 pixel cells that the geometry checks
// expect, cell (1, 1) gives (66, 66), and a few pixels more or less stay in the same cell.
QPoint cellCentre(int x, int y)
{
    return {x * PanelGeometry::cellPitch + PanelGeometry::cellPitch / 2,
            y * PanelGeometry::cellPitch + PanelGeometry::cellPitch / 2};
}

class TileGridTest : public AppStateTest {
protected:
    // Music and song.wav are real entries on disk, because the drop tests tell a folder from a
    // plain file and from one that does not exist. A failed ASSERT in SetUp keeps the test body
    // from running.
    void SetUp() override
    {
        AppStateTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("Music"));
        QFile file(dir.filePath(QStringLiteral("song.wav")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A control-panel grid over a set holding `tiles` (shelves), in layout mode on an 8 by 6 field.
    void makeGrid(const QList<std::pair<TilePosition, TileSize>>& tiles, bool layout = true,
                  TileGrid::Options options = {})
    {
        // The ids are appended in the order of `tiles`, so ids[i] is the i-th tile asked for.
        // Nothing clears the list here: a test that calls this twice has to clear ids itself.
        SetBuilder set;
        for (const auto& [position, size] : tiles)
            ids.append(set.shelf(position.x, position.y, size.width, size.height).id);
        // Stored and loaded as set 1, which is also the set a test reads back to see that a move
        // was saved.
        set.store(1);
        state->loadSet(1);
        grid = std::make_unique<TileGrid>(state.get(), &registry, &launcher, options);
        if (layout)
            state->enterLayoutMode();
        // Puts the last cell at (7, 5). The edge tests and the scan in litCells count on these
        // numbers.
        state->controlPanelState()->setGridSize(TileGridSize{8, 6});
        grid->resize(grid->sizeHint());
        grid->show();
    }
    // Looks the tile up in the model on each call and returns a copy, so it shows the position at
    // that moment; a copy taken before a drop does not follow it. An id that is not found gives a
    // default Tile.
    Tile tile(int i) const
    {
        for (const Tile& t : state->dataModel()->tiles())
            if (t.id == ids[i])
                return t;
        return {};
    }
    // Presses the tile under `point` and drags past the start distance: the move starts through the launcher.
    void startMoveAt(QPoint point)
    {
        // No release follows. Control comes back while the move is still under way, and the test
        // ends it with launcher.finish.
        QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, point);
        // Two pixels more than Qt's start distance, so the movement counts as a drag and not as an
        // unsteady click.
        QTest::mouseMove(grid.get(), point + QPoint(QApplication::startDragDistance() + 2, 0));
    }
    // Sends a drag enter, move or drop event, which take the same constructor arguments, and
    // returns whether it was accepted. The event offers both copy and move, so `answered` shows
    // which of them the grid chose.
    template <typename Event>
    bool send(const QMimeData* mime, QPoint point, Qt::DropAction* answered = nullptr)
    {
        // May live on the stack because sendEvent handles it before returning.
        Event event(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.get(), &event);
        if (answered)
            *answered = event.dropAction();
        return event.isAccepted();
    }
    // Scans row by row, so a 2x2 block at (4, 2) reads (4,2), (5,2), (4,3), (5,3). Expected lists
    // have to be in the same order.
    QList<std::pair<int, int>> litCells() const
    {
        QList<std::pair<int, int>> lit;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (grid->dropCells()->isLit(x, y))
                    lit.append({x, y});
        return lit;
    }
    // Builds the URL from the name alone; nothing needs to exist there, which the test with "Gone"
    // makes use of.
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)); }

    QTemporaryDir dir;
    TileRendererRegistry registry;
    FakeDragLauncher launcher;
    QList<QUuid> ids;
    // Declared last and so destroyed first, while the registry and the launcher whose addresses it
    // was given still exist.
    std::unique_ptr<TileGrid> grid;
};

} // namespace

TEST(TileGridLayout, ExtentFromTheTilesReach)
{
    const auto tileAt = [](int x, int y, int w, int h) { return makeTile(x, y, w, h); };
    struct Case {
        QList<Tile> tiles;
        QSize extent;
    };
    // The extent runs from the origin to the far edges of the outermost tiles: a single cell at
    // (5, 3) needs 6 by 4 cells, which is 264 by 176. The width does not go below two cells, hence
    // 88 for no tiles and for one 1x1 tile, while the height can be 0.
    const Case cases[] = {
        {{}, {88, 0}},
        {{tileAt(0, 0, 2, 2), tileAt(2, 0, 2, 2)}, {176, 88}},
        {{tileAt(5, 3, 1, 1)}, {264, 176}},
        {{tileAt(0, 0, 1, 1)}, {88, 44}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileGridLayout::extent(c.tiles), c.extent);
}

TEST_F(TileGridTest, PlacesEachTileOnItsCells)
{
    makeGrid({{{0, 0}, {2, 2}}, {{2, 1}, {3, 1}}, {{5, 3}, {1, 1}}}, false);
    EXPECT_EQ(grid->tileView(ids[0])->geometry(), QRect(0, 0, 88, 88));
    // Position and size are both multiplied by 44: a 3x1 tile at (2, 1) starts at (88, 44) and
    // measures 132 by 44.
    EXPECT_EQ(grid->tileView(ids[1])->geometry(), QRect(88, 44, 132, 44));
    EXPECT_EQ(grid->tileView(ids[2])->geometry(), QRect(220, 132, 44, 44));
    // The size follows the tile that reaches farthest, the one at (5, 3), and not the number of
    // tiles.
    EXPECT_EQ(grid->sizeHint(), QSize(264, 176));
    // Outside layout mode the grid has no drop cells on show and does not register for drops at
    // all.
    EXPECT_FALSE(grid->showsDropCells());
    EXPECT_FALSE(grid->acceptDrops());
}

TEST_F(TileGridTest, PressStoresTheGrabbedCellAndDragMovesTheTile)
{
    makeGrid({{{0, 0}, {2, 2}}});
    // Pressed in the lower-right cell of the 2x2 tile.
    startMoveAt(cellCentre(1, 1));
    // The pressed cell counted from the tile's own upper-left cell, kept in the control panel
    // state for the length of the move.
    const auto grab = state->controlPanelState()->activeGrabOffset();
    ASSERT_TRUE(grab.has_value());
    EXPECT_EQ(grab->x, 1);
    EXPECT_EQ(grab->y, 1);
    ASSERT_EQ(launcher.started, 1);
    ASSERT_TRUE(state->controlPanelState()->active().has_value());
    EXPECT_FALSE(grid->tileView(ids[0])->isVisible()); // hidden at its old place while it travels

    // The launcher's current drag holds this data, so the pointer is used before finish.
    const QMimeData* mime = launcher.current().mime.get();
    EXPECT_EQ(QString::fromUtf8(mime->data(tileIdMimeType)), uuidText(ids[0]));
    EXPECT_TRUE(send<QDragEnterEvent>(mime, cellCentre(5, 3)));
    // The grab offset is taken off the cell under the pointer: (5, 3) less (1, 1) puts the 2x2
    // tile at (4, 2).
    EXPECT_EQ(litCells(), (QList<std::pair<int, int>>{{4, 2}, {5, 2}, {4, 3}, {5, 3}}));

    EXPECT_TRUE(send<QDropEvent>(mime, cellCentre(5, 3)));
    // The drop itself has moved the tile, though the drag is not finished yet; what finish adds is
    // the end of the active move and the tile's return to view.
    EXPECT_EQ(tile(0).position, (TilePosition{4, 2}));
    EXPECT_TRUE(litCells().isEmpty());
    launcher.finish(Qt::MoveAction);
    EXPECT_FALSE(state->controlPanelState()->active().has_value());
    EXPECT_TRUE(grid->tileView(ids[0])->isVisible());
    // Saved with the move.
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles.first().position, (TilePosition{4, 2}));
}

TEST_F(TileGridTest, MoveNearTheEdgeStopsAtTheFirstCell)
{
    makeGrid({{{3, 3}, {2, 2}}});
    startMoveAt(cellCentre(4, 4)); // grab (1,1)
    const QMimeData* mime = launcher.current().mime.get();
    send<QDragEnterEvent>(mime, cellCentre(0, 0));
    EXPECT_TRUE(send<QDropEvent>(mime, cellCentre(0, 0)));
    // The pointer's cell less the grab gives (-1, -1), which is raised to 0 on both axes.
    EXPECT_EQ(tile(0).position, (TilePosition{0, 0}));
}

// At the field's edges the tile lands inside the field, and the cells that light up are the ones it lands on: a 2x2
// tile over the last column lands on the last two, one grabbed by its lower-right cell over the first cell on the
// first two, a new folder tile over the last cell in the corner's 2x2 block.
TEST_F(TileGridTest, WhatLightsUpIsWhereTheTileLands)
{
    struct Case {
        QPoint pressed; // a cell of the tile at (2, 2)
        QPoint over;
        TilePosition lands;
    };
    // The target is `over` less the grabbed cell, then pulled into the 8 by 6 field. Pressed at
    // (2, 2), the grab is (0, 0): over (7, 3) the tile would need columns 7 and 8, so it goes back
    // to 6. Pressed at (3, 2), the grab is (1, 0) and 7 - 1 = 6 fits as it is. The last case needs
    // no correction.
    const Case cases[] = {
        {{2, 2}, {7, 3}, {6, 3}}, {{3, 2}, {7, 3}, {6, 3}}, {{3, 3}, {0, 0}, {0, 0}},
        {{2, 2}, {7, 5}, {6, 4}}, {{2, 2}, {4, 1}, {4, 1}},
    };
    // Lists the four cells in the order litCells returns them.
    const auto block = [](TilePosition at) {
        return QList<std::pair<int, int>>{{at.x, at.y}, {at.x + 1, at.y}, {at.x, at.y + 1}, {at.x + 1, at.y + 1}};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "over " << c.over.x() << "," << c.over.y());
        // Without this, tile(0) would go on looking for the shelf of the round before.
        ids.clear();
        makeGrid({{{2, 2}, {2, 2}}});
        startMoveAt(cellCentre(c.pressed.x(), c.pressed.y()));
        const QMimeData* mime = launcher.current().mime.get();
        send<QDragEnterEvent>(mime, cellCentre(c.over.x(), c.over.y()));
        EXPECT_EQ(litCells(), block(c.lands));
        EXPECT_TRUE(send<QDropEvent>(mime, cellCentre(c.over.x(), c.over.y())));
        EXPECT_EQ(tile(0).position, c.lands);
        // Ends the move before the next round replaces the grid it started from.
        launcher.finish(Qt::MoveAction);
    }

    // A folder from outside was not grabbed at any cell, so the pointer's cell is the wanted
    // upper-left one. For a 2x2 tile over (7, 5) that leaves (6, 4) as the nearest place that
    // fits.
    ids.clear();
    makeGrid({});
    QMimeData folder;
    folder.setUrls({url(QStringLiteral("Music"))});
    send<QDragEnterEvent>(&folder, cellCentre(7, 5));
    EXPECT_EQ(litCells(), block(TilePosition{6, 4}));
    EXPECT_TRUE(send<QDropEvent>(&folder, cellCentre(7, 5)));
    EXPECT_EQ(state->dataModel()->tiles().first().position, (TilePosition{6, 4}));
}

TEST_F(TileGridTest, LayoutDragEndingAnywhereShowsTheTileAgain)
{
    makeGrid({{{0, 0}, {2, 2}}});
    startMoveAt(cellCentre(1, 0));
    ASSERT_TRUE(state->controlPanelState()->active().has_value());
    send<QDragEnterEvent>(launcher.current().mime.get(), cellCentre(3, 3));
    // No drop event reaches the grid in this test, so the leave and the end of the drag have to
    // clear the state between them.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(grid.get(), &leave);
    launcher.finish(Qt::IgnoreAction); // released outside the panel

    EXPECT_FALSE(state->controlPanelState()->active().has_value());
    // An offset left behind here could shift the next thing dropped.
    EXPECT_FALSE(state->controlPanelState()->activeGrabOffset().has_value());
    EXPECT_FALSE(state->controlPanelState()->activeHovered().has_value());
    EXPECT_TRUE(grid->tileView(ids[0])->isVisible());
    EXPECT_EQ(tile(0).position, (TilePosition{0, 0}));

    // The next move takes its own grab offset.
    startMoveAt(cellCentre(0, 1));
    // The first move was grabbed at (1, 0) and this one at (0, 1), so an old offset would show on
    // both axes.
    EXPECT_EQ(state->controlPanelState()->activeGrabOffset()->x, 0);
    EXPECT_EQ(state->controlPanelState()->activeGrabOffset()->y, 1);
}

TEST_F(TileGridTest, AClickWithoutAMoveLeavesNoGrabOffsetForTheNextMove)
{
    makeGrid({{{0, 0}, {2, 2}}, {{4, 0}, {1, 1}}});
    // A click on the first tile's lower-right cell, released where it was pressed.
    QTest::mouseClick(grid.get(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
    // The pressed cell was (1, 1). Were that offset still used for the 1x1 tile below, it would
    // land on (5, 2) instead of (6, 3).
    EXPECT_FALSE(state->controlPanelState()->activeGrabOffset().has_value());

    // The second tile, grabbed in its only cell, lands on the cell it is dropped on and lights only that one.
    startMoveAt(cellCentre(4, 0));
    const QMimeData* mime = launcher.current().mime.get();
    send<QDragEnterEvent>(mime, cellCentre(6, 3));
    EXPECT_EQ(litCells(), (QList<std::pair<int, int>>{{6, 3}}));
    EXPECT_TRUE(send<QDropEvent>(mime, cellCentre(6, 3)));
    EXPECT_EQ(tile(1).position, (TilePosition{6, 3}));
}

TEST_F(TileGridTest, TileIdsCountOnlyFromOwnDragsInThePrivateType)
{
    makeGrid({{{0, 0}, {2, 2}}});
    // Another program's drag carrying the id, in the private type or as text: nothing moves.
    QMimeData privateType;
    privateType.setData(tileIdMimeType, uuidText(ids[0]).toUtf8());
    // The private type is enough for the enter to be accepted. The drop is refused, because no
    // move was started from this grid.
    EXPECT_TRUE(send<QDragEnterEvent>(&privateType, cellCentre(4, 4)));
    EXPECT_FALSE(send<QDropEvent>(&privateType, cellCentre(4, 4)));
    QMimeData text;
    text.setText(uuidText(ids[0]));
    // Plain text is turned down at the enter already, whatever it says.
    EXPECT_FALSE(send<QDragEnterEvent>(&text, cellCentre(4, 4)));
    EXPECT_FALSE(send<QDropEvent>(&text, cellCentre(4, 4)));
    EXPECT_EQ(tile(0).position, (TilePosition{0, 0}));
}

TEST_F(TileGridTest, FolderDroppedOnACellBecomesATile)
{
    makeGrid({});
    QMimeData folder;
    folder.setUrls({url(QStringLiteral("Music"))});
    Qt::DropAction answered = Qt::IgnoreAction;
    EXPECT_TRUE(send<QDragEnterEvent>(&folder, cellCentre(0, 0), &answered));
    EXPECT_EQ(answered, Qt::CopyAction); // the file manager must not remove the folder
    // A new folder tile takes 2x2 cells, with the pointer's cell as the upper-left one.
    EXPECT_EQ(litCells(), (QList<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Dropped on another cell than the one entered, with no move event between: the position of
    // the drop decides.
    EXPECT_TRUE(send<QDropEvent>(&folder, cellCentre(3, 2), &answered));
    EXPECT_EQ(answered, Qt::CopyAction);

    const QList<Tile>& tiles = state->dataModel()->tiles();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles.first().type, TileType::folder);
    EXPECT_EQ(tiles.first().position, (TilePosition{3, 2}));
    EXPECT_EQ(tiles.first().size, (TileSize{2, 2}));
    const QUrl stored = state->dataModel()->folderTiles().first()->url();
    // The dropped URL had no slash at its end; the stored one has.
    EXPECT_TRUE(stored.toString().endsWith(QStringLiteral("/Music/")));
    // The lookup has to succeed with exactly the URL the tile keeps, slash included.
    EXPECT_TRUE(Sandbox::shared().lookup(stored).has_value());

    // A plain file, a remote folder URL or a vanished folder adds nothing and is refused.
    QMimeData others;
    others.setUrls({url(QStringLiteral("song.wav")), QUrl(QStringLiteral("https://example.org/Music/")),
                    url(QStringLiteral("Gone"))});
    // The enter is accepted for these URLs too; it is the drop that looks at what they stand for
    // and refuses.
    EXPECT_TRUE(send<QDragEnterEvent>(&others, cellCentre(5, 0)));
    EXPECT_FALSE(send<QDropEvent>(&others, cellCentre(5, 0)));
    EXPECT_EQ(state->dataModel()->tiles().size(), 1);

    // Cells with no tile set to put a tile into take nothing, so the grid answers no source.
    TileGridDropCells detached(nullptr);
    EXPECT_FALSE(detached.drop({1, 1}, GridDropContent{QString(), {url(QStringLiteral("Music"))}}));
}

TEST_F(TileGridTest, OwnTileMoveCarryingAFolderDoesBoth)
{
    makeGrid({{{0, 0}, {1, 1}}});
    startMoveAt(cellCentre(0, 0));
    // Adds the folder to the data of the running move, so a single drop carries a tile id and a
    // URL.
    QMimeData* mime = launcher.current().mime.get();
    mime->setUrls({url(QStringLiteral("Music"))});
    send<QDragEnterEvent>(mime, cellCentre(2, 2));
    EXPECT_TRUE(send<QDropEvent>(mime, cellCentre(2, 2)));
    EXPECT_EQ(tile(0).position, (TilePosition{2, 2}));
    // The set held a shelf and no folder, so this one record comes from the drop.
    EXPECT_EQ(state->dataModel()->folderTiles().size(), 1);
}

TEST_F(TileGridTest, CounterFollowsTheCellsAndLogsEachChange)
{
    quill::log::installLogStoreTap();
    makeGrid({});
    // Cleared once the grid is up, so lines logged while it was built are not counted.
    LogStore::shared().clear();
    QMimeData folder;
    folder.setUrls({url(QStringLiteral("Music"))});
    send<QDragEnterEvent>(&folder, cellCentre(0, 0));
    send<QDragMoveEvent>(&folder, cellCentre(0, 0) + QPoint(5, 5)); // same cell: nothing changes
    send<QDragMoveEvent>(&folder, cellCentre(1, 0));
    EXPECT_EQ(grid->dropCells()->targetCounter(), 1);
    EXPECT_EQ(state->controlPanelState()->activeHovered()->x, 1);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(grid.get(), &leave);
    EXPECT_EQ(grid->dropCells()->targetCounter(), 0);
    EXPECT_FALSE(state->controlPanelState()->activeHovered().has_value());
    EXPECT_TRUE(litCells().isEmpty());

    // Collects the logged counter values in order. The pattern is static because waitUntil may
    // call this many times.
    const auto counts = [] {
        QStringList values;
        static const QRegularExpression line(QStringLiteral("^TileGridBaseView: targetCounter changed to (\\d+) "));
        for (const auto& entry : LogStore::shared().entries())
            if (const auto match = line.match(entry.message); match.hasMatch())
                values.append(match.captured(1));
        return values;
    };
    // The lines may reach the store after the events, hence the wait. Waiting for at least four
    // and then comparing the whole list also catches a fifth line that is there by then.
    EXPECT_TRUE(waitUntil([&] { return counts().size() >= 4; }, 2000));
    // Going from cell (0, 0) to (1, 0) takes the counter back to 0 before it rises again, and the
    // leave event ends it at 0. The small move inside the first cell adds nothing.
    EXPECT_EQ(counts(), (QStringList{"1", "0", "1", "0"}));
}

TEST_F(TileGridTest, ActionPanelGridNeitherMovesTilesNorTakesDrops)
{
    // Layout mode is on, as in the move tests, so it is the options that keep this grid from
    // moving tiles and taking drops.
    makeGrid({{{0, 0}, {2, 2}}}, true, TileGrid::Options{ViewContext::action, false});
    startMoveAt(cellCentre(1, 1));
    EXPECT_EQ(launcher.started, 0);
    EXPECT_FALSE(state->controlPanelState()->activeGrabOffset().has_value());
    EXPECT_FALSE(grid->showsDropCells());
    EXPECT_FALSE(grid->acceptDrops());
}

TEST_F(TileGridTest, ASecondaryClickOpensTheMenuTheGridGivesForTheTilesKind)
{
    // The other tests do without renderers; here they are registered before the grid builds its
    // tile views.
    registerTileRenderers(registry, &launcher);
    makeGrid({{{0, 0}, {1, 1}}}, false);
    // Returns whether the click was accepted, and the object name of the menu followed by the
    // texts of its actions. The list stays empty if no menu opens.
    const auto rightClick = [](QWidget* view) {
        QStringList shown;
        QTimer closer; // reads and closes the menu from inside its event loop; gone with the click
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown << popup->objectName();
                for (const QAction* action : popup->actions())
                    shown << action->text();
                popup->close();
            }
        });
        // Has to be started before the click, because sendEvent does not return until the menu has
        // closed.
        closer.start(0);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(view, &click);
        return std::make_pair(click.isAccepted(), shown);
    };

    const auto [accepted, shown] = rightClick(grid->tileView(ids[0]));
    EXPECT_TRUE(accepted);
    // value(0) gives an empty string when no menu came up, so the check fails instead of reading
    // past the list.
    EXPECT_EQ(shown.value(0), QStringLiteral("TileContextMenu"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Clear shelf")));

    // A tile widget given no menu factory leaves the click to its parent.
    TileView bare(tile(0), &registry, state.get(), ViewContext::control);
    EXPECT_FALSE(rightClick(&bare).first);
}
