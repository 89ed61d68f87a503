/*
 * Drives an AppState through loading sets, moving the focus, sizing the two panels and passing on
 * its model's changes. Sets are written to the shared store with SetBuilder and read back by
 * loadSet, which replaces the model and sizes the control panel at once. The action panel's size
 * is computed one turn of the event loop later, so tests call settle() before they read it. A
 * replaced model lives on until its deferred delete is sent, which some tests rely on and others
 * force. Tests that loop over cases build a new AppState for each one, beside the fixture's own.
 */
#include "Root/AppStateFixture.h"

#include "Model/PanelGeometry.h"
#include "Model/TileFocus.h"
#include "Transfer/TransferWorker.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Prints with QString's default six significant digits, so 184 gives "184" without a fraction,
// while a side such as 16777164 would turn into an exponent and lose its last digits.
QString sizeText(QSizeF s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Whole points written out in full, for sizes too large for sizeText's six digits.
QString wholeSizeText(QSizeF s)
{
    return QStringLiteral("%1x%2").arg(qint64(s.width())).arg(qint64(s.height()));
}

QString gridText(TileGridSize g)
{
    return QStringLiteral("%1x%2").arg(g.width).arg(g.height);
}

} // namespace

// --- Loading and stepping between sets -------------------------------------------------------------------------

TEST_F(AppStateTest, FreshStartLoadsAnEmptySetOneAtTheEmptySizes)
{
    // The fixture has emptied the store, so there is nothing to read for set 1 and the state has
    // to make up an empty model itself.
    state->loadSet(1);
    settle();
    ASSERT_NE(state->dataModel(), nullptr);
    EXPECT_EQ(state->dataModel()->set(), 1);
    EXPECT_TRUE(state->dataModel()->tiles().isEmpty());
    EXPECT_FALSE(state->focusedTileId().has_value());
    // These are the sides of a grid of 4 by 4 cells, 44 * 4 + 8 = 184 and 44 * 4 + 8 + 26 = 210,
    // although the grid itself still reads 4x0 below. An empty set takes its sizes without
    // touching the grids.
    EXPECT_EQ(sizeText(state->controlPanelSize()), "184x210");
    EXPECT_EQ(sizeText(state->minimumControlPanelSize()), "184x210");
    EXPECT_EQ(sizeText(state->actionPanelSize()), "184x156");
    // The grids keep their start values.
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "4x0");
    EXPECT_EQ(gridText(state->actionPanelState()->gridSize()), "4x0");
}

TEST_F(AppStateTest, AnUnreadableStoredSetLoadsEmptyWithItsNumber)
{
    // This is valid JSON, but its one tile has a type and nothing else, so the set cannot be read
    // as a whole. The number must still be 3, or a later save would go into another set.
    sharedDefaults().setValue(TilesStorageService::key(3), QByteArray("{\"tiles\": [{\"type\": \"Folder\"}]}"));
    state->loadSet(3);
    ASSERT_NE(state->dataModel(), nullptr);
    EXPECT_EQ(state->dataModel()->set(), 3);
    EXPECT_TRUE(state->dataModel()->tiles().isEmpty());
    EXPECT_EQ(sizeText(state->controlPanelSize()), "184x210");
}

TEST_F(AppStateTest, SetsWrapAroundBothWays)
{
    struct Case {
        int start; // 0: no model yet
        bool next;
        int expected;
    };
    // There are four sets: back from 1 gives 4, on from 4 gives 1. A state without a model steps
    // as if it stood on set 1, so next gives 2 and previous gives 4.
    const Case cases[] = {{1, false, 4}, {4, true, 1}, {2, false, 1}, {3, true, 4}, {0, false, 4}, {0, true, 2}};
    for (const Case& c : cases) {
        // A new state for each case, so that a start of 0 really has no model and no case inherits
        // the set of the one before.
        AppState fresh;
        fresh.setStartBackgroundUpdate(false);
        if (c.start)
            fresh.loadSet(c.start);
        c.next ? fresh.nextSet() : fresh.previousSet();
        ASSERT_NE(fresh.dataModel(), nullptr);
        EXPECT_EQ(fresh.dataModel()->set(), c.expected) << "from " << c.start << (c.next ? " next" : " previous");
    }
}

TEST_F(AppStateTest, LoadingASetReplacesTheModelAndFocusesItsTopLeftTile)
{
    SetBuilder two;
    two.shelf(1, 0);
    // The column counts before the row: the tile at (0, 1) takes the focus although the one at (1,
    // 0) lies higher and comes earlier in the list.
    const Tile topLeft = two.shelf(0, 1);
    two.store(2);

    state->loadSet(1);
    QPointer<DataModel> first = state->dataModel();
    QSignalSpy modelSpy(state.get(), &AppState::dataModelChanged);
    state->loadSet(2);
    EXPECT_EQ(modelSpy.count(), 1);
    EXPECT_EQ(state->dataModel()->tiles().size(), 2);
    EXPECT_EQ(state->focusedTileId(), topLeft.id);
    // The old model is dropped by a deferred delete, which plain event processing need not carry
    // out here, so the test sends it explicitly before it looks at the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the replaced model is dropped";
}

// Views follow the records through the state: the current model's changes are passed on, a replaced model's are not.
TEST_F(AppStateTest, OnlyTheCurrentModelsRecordChangesArePassedOn)
{
    state->loadSet(1);
    QPointer<DataModel> first = state->dataModel();
    QSignalSpy tiles(state.get(), &AppState::tilesChanged);
    QSignalSpy records(state.get(), &AppState::recordsChanged);
    first->addShelfTile(2, 2);
    EXPECT_EQ(tiles.count(), 1);
    ASSERT_EQ(records.count(), 1);
    EXPECT_EQ(records.first().at(0).value<TileType>(), TileType::stash);

    state->loadSet(2);
    tiles.clear();
    records.clear();
    // No deferred delete has been sent since the switch, so the replaced model still exists and
    // can be edited. Its signals must no longer reach the state, or views would redraw for a set
    // that is not shown.
    first->addShelfTile(2, 2);
    EXPECT_EQ(tiles.count(), 0);
    EXPECT_EQ(records.count(), 0);
    state->dataModel()->addShelfTile(2, 2);
    EXPECT_EQ(tiles.count(), 1);
    EXPECT_EQ(records.count(), 1);
}

// --- Keyboard focus -------------------------------------------------------------------------------------------

TEST(TileFocusTest, FirstTileIsTheLeftmostThenTopmostAndTheEarlierOnATie)
{
    // Tiles a and b share column 0, so the row decides and b at row 0 wins over a at row 2. Tile c
    // is also in row 0 but one column further right.
    const Tile a = makeTile(0, 2), b = makeTile(0, 0), c = makeTile(1, 0);
    EXPECT_EQ(TileFocus::firstTile({a, b, c}), b.id);
    const Tile d = makeTile(0, 0), e = makeTile(0, 0);
    EXPECT_EQ(TileFocus::firstTile({d, e}), d.id);
    EXPECT_FALSE(TileFocus::firstTile({}).has_value());
}

// Each case gives the tile list, the focused id and a direction. A candidate must lie entirely
// beyond the focused tile's edge: going right from the wide tile, which ends at column 3, the tile
// at column 2 does not qualify and the focus stays.
TEST(TileFocusTest, MovesToTheNearestTileWhollyInTheDirection)
{
    // A 2x2 tile at (0,0); A 1x1 at (2,1) and B 1x1 at (2,0) both one column away.
    const Tile big = makeTile(0, 0, 2, 2), a = makeTile(2, 1), b = makeTile(2, 0);
    // A 2x1 tile at (1,1) with a 1x1 at (2,0) above its right half.
    const Tile wide = makeTile(1, 1, 2, 1), above = makeTile(2, 0);
    // Two tiles at the same distance to the left of `mid`.
    const Tile mid = makeTile(1, 1), upLeft = makeTile(0, 0), downLeft = makeTile(0, 2);
    const Tile elsewhere = makeTile(9, 9);

    struct Case {
        const char* name;
        QList<Tile> tiles;
        std::optional<QUuid> focused;
        FocusDirection direction;
        std::optional<QUuid> expected;
    };
    // List order matters in several cases. In the first, b stands before a and a still wins, so
    // the offset decides and not the order. With an unknown id the result is the first entry, a,
    // and not the leftmost tile, which would be big. Only an empty list gives no focus at all.
    const Case cases[] = {
        {"smaller offset wins", {big, b, a}, big.id, FocusDirection::right, a.id},
        {"back to the big tile", {big, b, a}, a.id, FocusDirection::left, big.id},
        {"up over an overlap", {wide, above}, wide.id, FocusDirection::up, above.id},
        {"overlapping column is no candidate", {wide, above}, wide.id, FocusDirection::right, wide.id},
        {"equal distance: earlier wins", {mid, downLeft, upLeft}, mid.id, FocusDirection::left, downLeft.id},
        {"nothing there: focus stays", {big, a, b}, big.id, FocusDirection::up, big.id},
        {"foreign id: first of the list", {a, big}, elsewhere.id, FocusDirection::down, a.id},
        {"no focus: first of the list", {b, a}, std::nullopt, FocusDirection::left, b.id},
        {"no tiles", {}, elsewhere.id, FocusDirection::right, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileFocus::moveFocus(c.tiles, c.focused, c.direction), c.expected) << c.name;
}

TEST_F(AppStateTest, FocusOperationsNeedAModel)
{
    // No set has been loaded here, so neither call has tiles to choose from. Both must leave the
    // id alone rather than clear it.
    const QUuid kept = newUuid();
    state->setFocusedTileId(kept);
    state->moveFocus(FocusDirection::right);
    state->focusFirstTile();
    EXPECT_EQ(state->focusedTileId(), kept);
}

TEST_F(AppStateTest, ObservedFieldsNotifyOnlyOnChange)
{
    QSignalSpy dragging(state.get(), &AppState::draggingChanged);
    state->setDragging(true);
    state->setDragging(true);
    EXPECT_EQ(dragging.count(), 1);

    QSignalSpy focus(state.get(), &AppState::focusedTileIdChanged);
    const QUuid id = newUuid();
    state->setFocusedTileId(id);
    state->setFocusedTileId(id);
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(AppStateTest, TheTileFrameStateShowsWhatTheTilesDrawBy)
{
    // The frame state is a separate object that mirrors the state's fields for the tiles. Each
    // change made through the AppState must arrive there with exactly one notification.
    const TileFrameState* frame = state->tileFrameState();
    QSignalSpy layout(frame, &TileFrameState::layoutModeChanged);
    QSignalSpy dragging(frame, &TileFrameState::draggingChanged);
    QSignalSpy focus(frame, &TileFrameState::focusedTileIdChanged);
    QSignalSpy debug(frame, &TileFrameState::debugVisualsChanged);

    state->enterLayoutMode();
    state->setDragging(true);
    const QUuid id = newUuid();
    state->setFocusedTileId(id);
    state->setDebugVisuals(true);
    EXPECT_TRUE(frame->layoutMode());
    EXPECT_TRUE(frame->dragging());
    EXPECT_EQ(frame->focusedTileId(), id);
    EXPECT_TRUE(frame->debugVisuals());
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(dragging.count(), 1);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(debug.count(), 1);

    state->leaveLayoutMode();
    EXPECT_FALSE(frame->layoutMode());
    EXPECT_FALSE(TileFrameState().layoutMode()); // without a panel's state: never in layout mode
}

// --- Panel sizes ----------------------------------------------------------------------------------------------

TEST_F(AppStateTest, PanelSizesFollowTheTilesInBothModes)
{
    struct Case {
        const char* name;
        QList<std::array<int, 4>> tiles; // x, y, w, h
        bool layoutMode;
        const char *controlGrid, *required, *controlSize, *minimum, *actionGrid, *actionSize;
    };
    // A side is 44 points a cell plus 8 across; down, the control panel adds 34 and the action
    // panel takes off 20. Extent 5x3 gives 228x166 and 228x112. Outside layout mode the grid is at
    // least 2x1. Layout mode adds a spare row to the control panel and holds it to at least 4x4,
    // so 5x3 becomes 5x4, while the action panel keeps to the tiles.
    const Case cases[] = {
        {"one 1x1 tile", {{0, 0, 1, 1}}, false, "2x1", "2x1", "96x78", "96x78", "2x1", "96x24"},
        {"extent 5x3", {{0, 0, 1, 1}, {3, 1, 2, 2}}, false, "5x3", "5x3", "228x166", "228x166", "5x3", "228x112"},
        {"extent 5x3, layout mode",
         {{0, 0, 1, 1}, {3, 1, 2, 2}},
         true,
         "5x4",
         "5x4",
         "228x210",
         "228x210",
         "5x3",
         "228x112"},
        {"empty columns on the left count", {{3, 0, 1, 1}}, false, "4x1", "4x1", "184x78", "184x78", "4x1", "184x24"},
        {"layout mode minimum", {{0, 0, 1, 1}}, true, "4x4", "4x4", "184x210", "184x210", "2x1", "96x24"},
    };
    for (const Case& c : cases) {
        SetBuilder set;
        for (const auto& t : c.tiles)
            set.shelf(t[0], t[1], t[2], t[3]);
        set.store(1);
        AppState fresh;
        // Set before the load, so that the sizes computed while loading already follow the rules
        // of this mode.
        fresh.controlPanelState()->setLayoutMode(c.layoutMode);
        fresh.setStartBackgroundUpdate(false);
        fresh.loadSet(1);
        settle();
        EXPECT_EQ(gridText(fresh.controlPanelState()->gridSize()), c.controlGrid) << c.name;
        EXPECT_EQ(gridText(fresh.controlPanelState()->requiredGridSize()), c.required) << c.name;
        EXPECT_EQ(sizeText(fresh.controlPanelSize()), c.controlSize) << c.name;
        EXPECT_EQ(sizeText(fresh.minimumControlPanelSize()), c.minimum) << c.name;
        EXPECT_EQ(gridText(fresh.actionPanelState()->gridSize()), c.actionGrid) << c.name;
        EXPECT_EQ(sizeText(fresh.actionPanelSize()), c.actionSize) << c.name;
    }
}

TEST_F(AppStateTest, ExtremeStoredPlacementsGiveClampedPositiveSizes)
{
    // Stored tiles place no bound on positions and sizes: the sums and panel sizes made from them stay positive and
    // within the largest window side (the grid clamped to 381299 cells: 44 * 381299 + 8 + 26 <= 16777215).
    constexpr int max = std::numeric_limits<int>::max();
    constexpr int min = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        std::array<int, 4> tile; // x, y, w, h
        const char *controlGrid, *controlSize, *actionSize;
    };
    // Position and size are added to get the extent, and the largest int plus itself does not fit
    // an int. Sums that come out at or below zero, such as the smallest int plus the largest,
    // which is -1, fall back to the 2x1 minimum. One cell more than 381299 would make the height
    // 16777234, past the limit.
    const Case cases[] = {
        {"largest size", {0, 0, max, max}, "381299x381299", "16777164x16777190", "16777164x16777136"},
        {"largest position and size", {max, max, max, max}, "381299x381299", "16777164x16777190", "16777164x16777136"},
        {"smallest position", {min, min, 1, 1}, "2x1", "96x78", "96x24"},
        {"smallest position, largest size", {min, 0, max, 1}, "2x1", "96x78", "96x24"},
        {"negative size", {0, 0, min, -5}, "2x1", "96x78", "96x24"},
    };
    for (const Case& c : cases) {
        SetBuilder set;
        set.shelf(c.tile[0], c.tile[1], c.tile[2], c.tile[3]);
        set.store(1);
        AppState fresh;
        fresh.setStartBackgroundUpdate(false);
        fresh.loadSet(1);
        settle();
        ASSERT_EQ(fresh.dataModel()->tiles().size(), 1) << c.name;
        EXPECT_EQ(gridText(fresh.controlPanelState()->gridSize()), c.controlGrid) << c.name;
        EXPECT_EQ(wholeSizeText(fresh.controlPanelSize()), c.controlSize) << c.name;
        EXPECT_EQ(wholeSizeText(fresh.actionPanelSize()), c.actionSize) << c.name;
    }

    // A window of any size in layout mode: the grid follows it up to the same bound.
    state->loadSet(1);
    state->enterLayoutMode();
    // A double this large has no int value, and converting it is undefined in C++, so the bound
    // has to be applied before the conversion.
    state->recalculatePanelSizes(QSizeF(1e300, 1e300));
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "381299x381299");
    EXPECT_EQ(wholeSizeText(state->controlPanelSize()), "16777164x16777190");
}

TEST_F(AppStateTest, LayoutModeGridFollowsTheWindowAndOnlyGrowsWithoutIt)
{
    SetBuilder set;
    set.shelf(0, 0, 2, 1);
    set.store(1);
    state->loadSet(1);
    state->enterLayoutMode();
    // The tile needs 2x1; the spare row makes that 2x2, and the layout mode minimum raises it to
    // 4x4.
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "4x4");

    state->recalculatePanelSizes(QSizeF(400, 300));
    EXPECT_EQ(gridText(state->controlPanelState()->requiredGridSize()), "4x4");
    // The window's size is rounded to the nearest whole cell: (400 - 8) / 44 is 8.9 and gives 9,
    // (300 - 34) / 44 is 6.05 and gives 6. The panel then snaps to those cells, 404x298, so it can
    // end up slightly wider or lower than the window asked for.
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "9x6");
    EXPECT_EQ(sizeText(state->controlPanelSize()), "404x298");
    EXPECT_EQ(sizeText(state->minimumControlPanelSize()), "184x210");

    // Without a window size the grid keeps what the window gave it.
    state->recalculatePanelSizes(std::nullopt);
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "9x6");

    // A window smaller than the tiles never cuts them off.
    state->recalculatePanelSizes(QSizeF(50, 40));
    // A given window size may go below the required 4x4, but not below the extent of the tiles,
    // here 2x1.
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "2x1");

    state->recalculatePanelSizes(QSizeF(400, 300));
    // Leaving layout mode drops the room the window gave: the grid returns from 9x6 to the tiles'
    // own 2x1.
    state->leaveLayoutMode();
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "2x1");
    EXPECT_EQ(sizeText(state->controlPanelSize()), "96x78");
}

TEST_F(AppStateTest, SizeComputationNotifiesGridsOnEveryCallAndSizesOnlyOnChange)
{
    SetBuilder set;
    set.shelf(0, 0);
    set.store(1);
    state->loadSet(1);
    // Runs the action panel computation that loading queued; otherwise it would land in the spies
    // below and be counted as a second one.
    settle();
    QSignalSpy grid(state->controlPanelState(), &ControlPanelState::gridSizeChanged);
    QSignalSpy size(state.get(), &AppState::controlPanelSizeChanged);
    QSignalSpy actionGrid(state->actionPanelState(), &ActionPanelState::gridSizeChanged);
    QSignalSpy actionSize(state.get(), &AppState::actionPanelSizeChanged);
    state->recalculatePanelSizes(std::nullopt);
    state->recalculateActionPanelSizeAsync();
    EXPECT_EQ(actionGrid.count(), 0) << "the action panel follows one turn of the event loop later";
    settle();
    // The recomputed grid equals the old one and is still announced, while an unchanged size stays
    // silent. A listener on the grids must therefore expect repeats.
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(size.count(), 0);
    EXPECT_EQ(actionGrid.count(), 1);
    EXPECT_EQ(actionSize.count(), 0);
}

TEST_F(AppStateTest, SizeComputationLogsTheGridAndTheWindowSize)
{
    // Taking the lines empties the sink, so each call returns just what was logged since the last
    // one, and the second check does not see the first load again.
    const auto sizeLines = [] {
        QStringList lines;
        for (const QString& line : CapturingSink::shared().take())
            if (line.startsWith("Calculated the grid size") || line.startsWith("setting control panel size"))
                lines.append(line);
        return lines;
    };
    state->loadSet(1);
    QStringList lines = sizeLines();
    EXPECT_EQ(lines, QStringList{"setting control panel size to 184.0x210.0"}) << "an empty set logs no grid line";

    SetBuilder set;
    set.shelf(0, 0);
    set.store(1);
    state->loadSet(1);
    lines = sizeLines();
    EXPECT_EQ(lines, (QStringList{"Calculated the grid size to TileGridSize(width: 2, height: 1), internal: "
                                  "TileGridSize(width: 2, height: 1)",
                                  "setting control panel size to 96.0x78.0"}));
}

TEST_F(AppStateTest, WithoutAModelNothingIsComputed)
{
    QSignalSpy size(state.get(), &AppState::controlPanelSizeChanged);
    state->recalculatePanelSizes(QSizeF(400, 300));
    state->recalculateActionPanelSize();
    EXPECT_EQ(size.count(), 0);
    // 10x10 is the value both sizes start with, before a first load computes real ones.
    EXPECT_EQ(sizeText(state->controlPanelSize()), "10x10");
    EXPECT_EQ(sizeText(state->actionPanelSize()), "10x10");
}

TEST_F(AppStateTest, ModelEditsReachTheStateThatHoldsTheModel)
{
    state->loadSet(1);
    state->dataModel()->addShelfTile(3, 2);
    settle();
    // The new 3x2 shelf lands at (0, 0), so the extent is 3x2. The action panel is 44 * 3 + 8 =
    // 140 wide and 44 * 2 - 20 = 68 high.
    EXPECT_EQ(gridText(state->controlPanelState()->gridSize()), "3x2");
    EXPECT_EQ(sizeText(state->actionPanelSize()), "140x68");
}

// A folder chosen while the user stepped away from its set and back goes into the model shown then, which a later
// save would otherwise write over; chosen from a set no longer shown, it goes into that set as stored.
TEST_F(AppStateTest, AChosenFolderFollowsTheSetOnScreenWhenTheChooserAnswers)
{
    // The model that opens the chooser is replaced twice before the answer comes, and deleted. The
    // answer has to find the new model of set 2 by its number; writing to the store alone would
    // leave that model without the folder.
    state->loadSet(2);
    state->dataModel()->chooseFolder(1, 1, [] {});
    state->loadSet(3);
    state->loadSet(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile("/data/photos"));
    ASSERT_EQ(state->dataModel()->folderTiles().size(), 1);
    EXPECT_EQ(TilesStorageService::loadTilesConfig(2)->folderTiles.size(), 1);

    state->dataModel()->chooseFolder(1, 1, [] {});
    state->loadSet(4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile("/data/music"));
    // Set 4 is shown now, so it must stay empty, and the second folder joins the first in the
    // stored set 2.
    EXPECT_TRUE(state->dataModel()->tiles().isEmpty());
    EXPECT_EQ(TilesStorageService::loadTilesConfig(2)->folderTiles.size(), 2);
}

// The state's jobs each sound once, at their end, however many jobs start while they run.
TEST_F(AppStateTest, EachJobOfTheStateSoundsOnceAtItsEnd)
{
    // The sources do not exist, so both jobs end in an error. The second starts before the first
    // is waited for, and the two sounds must neither merge nor multiply.
    QTemporaryDir target;
    TransferJobs* jobs = state->transferJobs();
    for (int i = 0; i < 2; ++i)
        jobs->startTransfer({target.path() + QStringLiteral("/missing%1").arg(i)}, target.path() + QLatin1Char('/'),
                            QUuid(), DragOperation::copy, TransferWorkerValidationType::Size,
                            TransferPlacement::append);
    ASSERT_TRUE(waitUntil([jobs] {
        return std::ranges::all_of(jobs->transferWorkers(), [](const TransferWorker* job) {
            return job->status() == TransferWorkerStatus::Finished;
        });
    }));
    settle();
    EXPECT_EQ(fakes.sound->played, QStringList({"Error.wav", "Error.wav"}));
}

TEST(PanelGeometryTest, PointsPrintWithAFraction)
{
    // The log lines use this form, which keeps one decimal for whole numbers where sizeText drops
    // it.
    EXPECT_EQ(PanelGeometry::pointsText(184), "184.0");
    EXPECT_EQ(PanelGeometry::pointsText(0), "0.0");
    EXPECT_EQ(PanelGeometry::pointsText(12.5), "12.5");
}

TEST_F(AppStateTest, TheSharedStateIsNeverReplaced)
{
    {
        // Registering a second state has no effect while the first lives, and the second must not
        // clear the shared pointer when it goes out of scope.
        AppState other;
        AppState::setShared(&other);
        EXPECT_EQ(AppState::shared(), state.get());
    }
    EXPECT_EQ(AppState::shared(), state.get());
    // Resetting early is allowed: the fixture's tear-down checks for a missing state before it
    // waits for the refresher.
    state.reset();
    EXPECT_EQ(AppState::shared(), nullptr) << "a state that goes leaves nothing dangling";
}
