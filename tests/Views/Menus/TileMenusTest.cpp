/*
 * Fills or constructs the tile menus, triggers their actions directly and reads the outcome back
 * from the data model, the stored configuration or the fakes. Before each test the fixture stores
 * a folder, a shelf and a script tile as set 1 and loads that set, so a test starts from the same
 * three tiles in the same order. Two helpers read a menu by its texts: one lists them, the other
 * finds an entry, in submenus too. No menu is popped up here; a triggered action does its work
 * inside trigger(), and the expectations follow at once.
 */
#include "Root/AppStateFixture.h"

#include "Features/Tiles/FolderTile/FolderTileRenderer.h"
#include "Features/Tiles/ShelfTile/ShelfTileRenderer.h"
#include "Features/Tiles/TilePainting.h"
#include "Model/Uuid.h"
#include "Views/Menus/AddTileMenu.h"
#include "Views/Menus/TileContextMenu.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The menu as the user reads it: entry texts, submenu titles, "-" for a divider.
QStringList outline(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Searches depth first, going into a submenu before the entries after it, so the first match in
// reading order wins. The whole text has to match: "Remove" does not find "Remove All...". Null
// means no match, and callers use the result without a check.
QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        // An entry is compared before its submenu is searched, so "Size" gives the entry that
        // opens the submenu, and its menu() can be read from there.
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = entry(*action->menu(), text))
                return inner;
    }
    return nullptr;
}

class TileMenusTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below use the state it owns.
        AppStateTest::SetUp();
        folder = set.folder(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')), 0, 0, 2, 2);
        shelf = set.shelf(2, 0, 2, 2);
        script = set.script(4, 0);
        // The set has to be stored before it is loaded, as loadSet() reads the tiles from storage.
        set.store(1);
        state->loadSet(1);
    }
    QTemporaryDir dir;
    SetBuilder set;
    // The tiles as they were built. Their order in the stored set is the order of building, which
    // puts the script at index 2.
    Tile folder, shelf, script;
};

} // namespace

TEST_F(TileMenusTest, TheKindsEntriesOrTheSizeMenuComeFirst)
{
    const QStringList tail{"Color", "-", "Remove", "Remove All..."};
    // Leaves the callback empty when no kind entry is wanted. The callback holds the raw pointer,
    // as the unique_ptr itself is handed back to the caller; it has run by the time fill()
    // returns, or the outline would lack "Own".
    const auto build = [&](bool kindEntry) {
        auto menu = std::make_unique<QMenu>();
        std::function<void()> own;
        if (kindEntry)
            own = [raw = menu.get()] { raw->addAction(QStringLiteral("Own")); };
        TileContextMenu::fill(menu.get(), state.get(), script, own);
        return menu;
    };

    EXPECT_EQ(outline(*build(true)), QStringList({"Own", "-"}) + tail);
    EXPECT_EQ(outline(*build(false)), tail);

    // In layout mode "Size" takes the place of both the kind's own entries and their divider, so
    // the outline is the same with and without a callback.
    state->enterLayoutMode();
    for (const bool kindEntry : {true, false})
        EXPECT_EQ(outline(*build(kindEntry)), QStringList{"Size"} + tail) << kindEntry;
    // Kept in a variable because the submenus read below belong to this menu and go with it.
    const auto menu = build(false);
    EXPECT_EQ(outline(*entry(*menu, "Size")->menu()),
              QStringList({"Small (1x1)", "Small wide (2x1)", "Standard (2x2)", "Large (4x2)", "Extra Large (4x4)"}));
    EXPECT_EQ(outline(*entry(*menu, "Color")->menu()),
              QStringList({"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Clear"}));
}

TEST_F(TileMenusTest, AColourIsSavedWithoutResizingAndASizeIsSavedAndResized)
{
    TileColorMenu colours(state.get(), script);
    TileSizeMenu sizes(state.get(), script);
    // A change of the grid size is the sign of a resize: the colour must cause none, the new size
    // exactly one.
    QSignalSpy recalculations(state->controlPanelState(), &ControlPanelState::gridSizeChanged);

    entry(colours, "Purple")->trigger();
    EXPECT_EQ(recalculations.count(), 0);
    // Read from storage rather than from the model, which shows that the choice was saved. Index 2
    // is the script, the third tile built.
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles[2].tint, TileColor::purple);

    entry(sizes, "Large (4x2)")->trigger();
    EXPECT_EQ(recalculations.count(), 1);
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles[2].size, (TileSize{4, 2}));

    entry(colours, "Clear")->trigger();
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles[2].tint, TileColor::clear);
}

TEST_F(TileMenusTest, RemovingTakesOneTileOrAllAtOnce)
{
    QMenu menu;
    TileContextMenu::fill(&menu, state.get(), script);
    entry(menu, "Remove")->trigger();
    EXPECT_EQ(state->dataModel()->tiles().size(), 2);
    EXPECT_TRUE(state->dataModel()->scriptTiles().isEmpty());
    // The same menu still works after its own tile is gone: removing all does not depend on the
    // script being there. The two tiles left are the folder and the shelf.
    entry(menu, "Remove All...")->trigger();
    EXPECT_TRUE(state->dataModel()->tiles().isEmpty());
}

TEST_F(TileMenusTest, ClearShelfFindsTheShelfByItsRecordIdAndSavesNothing)
{
    const ShelfTilePtr record = state->dataModel()->stashTiles().first();
    const QList<QUrl> files{QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.txt")))};
    record->setStashedFiles(files);
    // Taken after the files were put on the shelf, so equal bytes at the end show that clearing
    // wrote nothing under this key.
    const QByteArray stored = sharedDefaults().value(QStringLiteral("tc")).toByteArray();

    // The tile's id is not the record's: nothing happens.
    QObject owner;
    TileMenuEntries::clearShelf(state.get(), shelf.id, &owner)->trigger();
    EXPECT_EQ(record->stashedFiles(), files);

    TileMenuEntries::clearShelf(state.get(), record->id(), &owner)->trigger();
    EXPECT_TRUE(record->stashedFiles().isEmpty());
    EXPECT_EQ(sharedDefaults().value(QStringLiteral("tc")).toByteArray(), stored);
}

TEST_F(TileMenusTest, ShowInFileManagerAsksWithOrWithoutTheFolderAccess)
{
    // The trailing slash belongs to the URL, and the same URL serves as the key of the bookmark
    // and in the comparisons below.
    const QUrl withBookmark = QUrl::fromLocalFile(dir.path() + QLatin1Char('/'));
    Sandbox::shared().storeBookmark(withBookmark);
    revealFolderInFileManager(withBookmark);
    EXPECT_EQ(fakes.fileManager->shown, QList<QUrl>{withBookmark});
    EXPECT_TRUE(fakes.bookmarks->started.contains(withBookmark.toString()));
    // The access started for showing the folder has been given back; none stays open after the
    // call.
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);

    // No bookmark was stored for this URL, yet the request still reaches the file manager.
    const QUrl without = QUrl::fromLocalFile(QStringLiteral("/nowhere/at/all/"));
    revealFolderInFileManager(without);
    EXPECT_EQ(fakes.fileManager->shown.size(), 2);
    EXPECT_EQ(fakes.fileManager->shown.last(), without);
}

TEST_F(TileMenusTest, EntriesDoNothingWithoutADataModel)
{
    // No set is loaded into this state, so its data model is null while its menus can still be
    // filled and triggered.
    AppState bare;
    bare.setStartBackgroundUpdate(false);
    ASSERT_EQ(bare.dataModel(), nullptr);
    QMenu menu;
    TileContextMenu::fill(&menu, &bare, script);
    for (const char* text : {"Purple", "Remove", "Remove All..."})
        entry(menu, QString::fromLatin1(text))->trigger();
    AddTileMenu add(&bare);
    add.folderAction()->trigger();
    add.shelfAction()->trigger();
    // Without a model the folder entry does not even open the chooser, since there would be
    // nothing to add the answer to.
    EXPECT_EQ(fakes.fileChooser->folderRequests, 0);
    // The fixture's own state keeps its three tiles: nothing done through the bare one reached it.
    EXPECT_EQ(state->dataModel()->tiles().size(), 3);
}

TEST_F(TileMenusTest, AddPutsANewShelfOnTheNextFreeRowAndAFolderAfterTheChoice)
{
    // An empty model makes the expected places plain: the shelf goes to (0, 0).
    state->dataModel()->removeAllTiles();
    AddTileMenu menu(state.get());
    EXPECT_EQ(outline(menu), QStringList({"Folder", "Shelf"}));
    menu.shelfAction()->trigger();
    ASSERT_EQ(state->dataModel()->tiles().size(), 1);
    EXPECT_EQ(state->dataModel()->tiles()[0].position, (TilePosition{0, 0}));
    EXPECT_EQ(state->dataModel()->tiles()[0].size, (TileSize{2, 2}));

    menu.folderAction()->trigger();
    ASSERT_EQ(fakes.fileChooser->folderRequests, 1);
    // No answer stands for a cancelled choice: the count stays at one, and the entry can be used
    // again.
    fakes.fileChooser->answerFolder(std::nullopt);
    EXPECT_EQ(state->dataModel()->tiles().size(), 1);
    menu.folderAction()->trigger();
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
    ASSERT_EQ(state->dataModel()->tiles().size(), 2);
    // The 2x2 shelf at (0, 0) covers rows 0 and 1, so the next free row is 2.
    EXPECT_EQ(state->dataModel()->tiles()[1].position, (TilePosition{0, 2}));
}

TEST_F(TileMenusTest, CollectionLoadsTheChosenSetAgainFromStorage)
{
    TileClusterMenu menu(state.get());
    ASSERT_EQ(menu.setActions().size(), 4);
    // Symbols only: no label, not even the symbol's name.
    for (const QAction* action : menu.setActions()) {
        EXPECT_TRUE(action->text().isEmpty()) << action->text().toStdString();
        EXPECT_FALSE(action->icon().isNull());
    }
    // These files are only in the model's record of set 1. Loading set 3 and then set 1 builds the
    // records from storage again, so the shelf must come back empty.
    state->dataModel()->stashTiles().first()->setStashedFiles({QUrl::fromLocalFile(dir.path())});
    // The action at index i loads set i + 1: index 2 gives set 3, index 0 gives set 1.
    menu.setActions()[2]->trigger();
    EXPECT_EQ(state->dataModel()->set(), 3);
    menu.setActions()[0]->trigger();
    EXPECT_EQ(state->dataModel()->set(), 1);
    EXPECT_TRUE(state->dataModel()->stashTiles().first()->stashedFiles().isEmpty());
}

// The colour menu's swatches show each tint as the tile is drawn in it: a ring at half the tint, the disc inside it
// at three quarters.
TEST_F(TileMenusTest, ColourSwatchesShowTheTintsTheTilesAreDrawnIn)
{
    TileColorMenu colours(state.get(), script);
    const std::pair<const char*, TileColor> tints[] = {{"Red", TileColor::red},       {"Orange", TileColor::orange},
                                                       {"Yellow", TileColor::yellow}, {"Green", TileColor::green},
                                                       {"Blue", TileColor::blue},     {"Purple", TileColor::purple}};
    for (const auto& [text, tint] : tints) {
        const QImage swatch = entry(colours, QString::fromLatin1(text))
                                  ->icon()
                                  .pixmap(32)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        // The sample points below are given in pixels of a 32 by 32 image, so another size would
        // make them meaningless.
        ASSERT_EQ(swatch.width(), 32);
        const QColor centre = swatch.pixelColor(16, 16);
        // The ring runs between 82 % and 100 % of the symbol's half width: 10.9 to 13.3 pixels from the centre.
        const QColor ring = swatch.pixelColor(16 + 12, 16);
        const QColor tile = tileFill(tint, false);
        // Three quarters of 255 is about 191 and half is about 128. The ring is only some 2.4
        // pixels wide and gets the larger tolerance.
        EXPECT_NEAR(centre.alpha(), 191, 3) << text;
        EXPECT_NEAR(ring.alpha(), 128, 8) << text;
        // Ring and disc differ in alpha alone; their red, green and blue must both be those of the
        // tile, give or take rounding.
        for (const QColor& layer : {centre, ring}) {
            EXPECT_NEAR(layer.red(), tile.red(), 2) << text;
            EXPECT_NEAR(layer.green(), tile.green(), 2) << text;
            EXPECT_NEAR(layer.blue(), tile.blue(), 2) << text;
        }
    }
}
