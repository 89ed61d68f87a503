// The data model's operations: what each changes, saves and asks the application state to recompute.
#include "Root/DataModel.h"
#include "Core/Storage/TilesStorageService.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "fakes/FakePlatform.h"
#include "support/CapturingSink.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands where the application state does: shows one model at a time, follows what the model it shows announces
// (counting what the state would do) and answers which model is on screen.
class FakeHost : public QObject {
public:
    // Moves the host from one model to another; null shows none. The model left behind keeps its
    // lookup, so a chooser it opened can still ask which model is on screen now. The tests that
    // switch sets depend on that, and leave() is the way to take the lookup away too.
    void show(DataModel* model)
    {
        // Without this, edits of a model no longer shown would still be counted, and showing the
        // same model twice would count each edit double.
        if (current)
            disconnect(current, nullptr, this, nullptr);
        current = model;
        if (!model)
            return;
        // One signal stands for both panels, so the two counters rise together; a model says that
        // its extent was saved, not which panel has to react.
        connect(model, &DataModel::extentSaved, this, [this] {
            ++panelSizes;
            ++actionPanelSizes;
        });
        connect(model, &DataModel::folderTileAdded, this, [this](const FolderTilePtr& r) { refreshed.append(r); });
        // The lookup reads current when it is called, not when it is set, so it gives the model
        // shown at the time of the answer.
        model->setShownModelLookup([this] { return current; });
    }
    // The model stops being shown and loses its owner.
    void leave(DataModel* model)
    {
        show(nullptr);
        model->setShownModelLookup({});
    }

    int panelSizes = 0;
    int actionPanelSizes = 0;
    QList<FolderTilePtr> refreshed;
    DataModel* current = nullptr;
};

class DataModelTest : public ::testing::Test {
protected:
    // The log is cleared together with the store because saves() counts log lines, and lines of an
    // earlier test would be added to the count.
    void SetUp() override
    {
        sharedDefaults().clear();
        LogStore::shared().clear();
        host.show(&model);
    }

    // Saves are counted by the line each one logs, so a change to that wording makes the count
    // drop to zero without any change in saving.
    static int saves()
    {
        int n = 0;
        for (const auto& e : LogStore::shared().entries())
            n += e.message.startsWith(QLatin1String("Saving config in set "));
        return n;
    }
    // Puts a tile in through the setter, which neither saves nor asks for new sizes, so set-up
    // does not disturb the counters. It adds no record for the tile; tests that need one set it
    // themselves.
    Tile addTile(TileType type, TileSize size, TilePosition position)
    {
        Tile t{type, newUuid(), size, position, TileColor::clear};
        QList<Tile> tiles = model.tiles();
        tiles.append(t);
        model.setTiles(tiles);
        return t;
    }
    // Reads the store afresh, past the model, and is empty for a set that was never saved.
    std::optional<TilesConfig> stored(int set = 1) { return TilesStorageService::loadTilesConfig(set); }

    ScopedFakePlatform fakes;
    FakeHost host;
    // Declared after the host, so it is destroyed first, while the host that its lookup points to
    // still exists.
    DataModel model;
};

TEST_F(DataModelTest, NextFreePositionIsColumnZeroBelowEveryTile)
{
    EXPECT_EQ(model.nextFreePosition(), (TilePosition{0, 0}));
    // This tile covers columns 2 and 3 and leaves column 0 free, but its bottom edge at 2 still
    // pushes the next position down. The tile after it ends at 4 + 2 = 6.
    addTile(TileType::folder, {2, 2}, {2, 0});
    EXPECT_EQ(model.nextFreePosition(), (TilePosition{0, 2}));
    addTile(TileType::folder, {1, 2}, {0, 4});
    EXPECT_EQ(model.nextFreePosition(), (TilePosition{0, 6}));
    addTile(TileType::folder, {1, 2}, {3, 2147483647});
    EXPECT_EQ(model.nextFreePosition().y, 2147483647); // no overflow on hostile positions
}

TEST_F(DataModelTest, TilesSetterIsSilentForTheSameIdsInOrder)
{
    const Tile a = addTile(TileType::folder, {2, 2}, {0, 0});
    const Tile b = addTile(TileType::stash, {2, 2}, {2, 0});
    QSignalSpy spy(&model, &DataModel::tilesChanged);
    Tile moved = a;
    moved.position = {5, 5};
    // The values are taken over even though no signal is sent: the position changes to (5, 5)
    // unannounced. Code that moves a tile this way must announce the change itself.
    model.setTiles({moved, b});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(model.tiles().first().position, (TilePosition{5, 5}));
    model.setTiles({b, moved});
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(DataModelTest, AddFilesToShelfComparesWithTheFilesBeforeTheCall)
{
    const QUrl a("file:///tmp/a"), b("file:///tmp/b");
    struct Case {
        QList<QUrl> before, add, after;
        bool answer;
    };
    // The answer is false as soon as one of the files was already on the shelf, though new ones
    // are still added. In the second case a is given twice to an empty shelf; neither copy was
    // there before the call, so both stay and the answer is true.
    for (const Case& c :
         {Case{{b}, {a, b}, {b, a}, false}, Case{{}, {a, a}, {a, a}, true}, Case{{a}, {a}, {a}, false}}) {
        auto shelf = ShelfTilePtr::create(newUuid(), newUuid());
        shelf->setStashedFiles(c.before);
        // Another shelf stands first, so the right one has to be found by its id and not by its
        // place.
        model.setStashTiles({ShelfTilePtr::create(newUuid(), newUuid()), shelf});
        QSignalSpy spy(shelf.data(), &ShelfTile::stashedFilesChanged);
        EXPECT_EQ(model.addFilesToShelf(uuidText(shelf->id()), c.add), c.answer);
        EXPECT_EQ(shelf->stashedFiles(), c.after);
        // Setting the files announces once per call, even in the last case, where the list stays
        // the same.
        EXPECT_EQ(spy.count(), 1);
    }
    // An id that belongs to no shelf also answers true, so true does not prove that a file was
    // added.
    EXPECT_TRUE(model.addFilesToShelf(uuidText(newUuid()), {a}));
    EXPECT_TRUE(model.addFilesToShelf(uuidText(model.stashTiles().last()->id()).toLower(), {QUrl("file:///x")}));
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(host.panelSizes, 0);
}

TEST_F(DataModelTest, EditsSaveAndRecomputeAsEachOperationSays)
{
    const Tile tile = addTile(TileType::folder, {2, 2}, {0, 0});
    const QString id = uuidText(tile.id);
    QSignalSpy tilesChanged(&model, &DataModel::tilesChanged);
    struct Step {
        const char* name;
        std::function<void()> run;
        int saves, recomputes;
        bool animated;
    };
    // The steps run in this order on one model, and each builds on the last. The flag given to
    // updateTile decides whether new panel sizes are asked for: a colour leaves the extent as it
    // is, a size does not. An id in lower case matches no tile, so ids are compared with regard to
    // case.
    const Step steps[] = {
        {"colour", [&] { model.updateTile(id, false, [](Tile& t) { t.tint = TileColor::orange; }); }, 1, 0, true},
        {"size", [&] { model.updateTile(id, true, [](Tile& t) {
                           t.size = {1, 3};
                       }); }, 1, 1, true},
        {"move", [&] { model.moveTile(id, 3, 4); }, 1, 1, false},
        {"unknown id update",
         [&] { model.updateTile(uuidText(newUuid()), true, [](Tile& t) { t.tint = TileColor::red; }); }, 0, 0, false},
        {"unknown id move", [&] { model.moveTile(id.toLower(), 0, 0); }, 0, 0, false},
        {"add shelf", [&] { model.addShelfTile(2, 2); }, 1, 1, false},
    };
    for (const Step& s : steps) {
        // The counters run on over all steps, so each step is measured by the difference it makes.
        const int savesBefore = saves(), recomputesBefore = host.panelSizes, actionBefore = host.actionPanelSizes;
        tilesChanged.clear();
        s.run();
        EXPECT_EQ(saves() - savesBefore, s.saves) << s.name;
        EXPECT_EQ(host.panelSizes - recomputesBefore, s.recomputes) << s.name;
        EXPECT_EQ(host.actionPanelSizes - actionBefore, s.recomputes) << s.name;
        if (s.saves) {
            ASSERT_EQ(tilesChanged.count(), 1) << s.name;
            EXPECT_EQ(tilesChanged.first().first().toBool(), s.animated) << s.name;
        }
    }
    const auto saved = stored();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->tiles.size(), 2);
    EXPECT_TRUE(samePlacement(saved->tiles[0], Tile{TileType::folder, tile.id, {1, 3}, {3, 4}, TileColor::orange}));
    EXPECT_EQ(saved->tiles[1].type, TileType::stash);
    // The first tile was resized to 1x3 and then moved to (3, 4), so it ends at row 7, and the new
    // shelf goes to column 0 below it.
    EXPECT_EQ(saved->tiles[1].position, (TilePosition{0, 7}));
    EXPECT_EQ(saved->tiles[1].size, (TileSize{2, 2}));
    ASSERT_EQ(saved->stashTiles.size(), 1);
    EXPECT_EQ(saved->stashTiles[0]->tileId(), saved->tiles[1].id);
}

TEST_F(DataModelTest, RemoveTileTakesTheRecordsOfEveryKind)
{
    const Tile folder = addTile(TileType::folder, {2, 2}, {0, 0});
    const Tile script = addTile(TileType::script, {1, 1}, {2, 0});
    const Tile shelf = addTile(TileType::stash, {1, 1}, {3, 0});
    model.setFolderTiles({FolderTilePtr::create(folder.id, newUuid(), QUrl("file:///a/"))});
    model.setScriptTiles({ScriptTilePtr::create(script.id, newUuid(), QUrl("file:///s.sh"))});
    model.setStashTiles({ShelfTilePtr::create(shelf.id, newUuid())});

    model.removeTile(folder.id);
    model.removeTile(script.id);
    // Only the shelf was not removed. Its record has to survive too, which shows that records are
    // matched by tile id and not cleared by kind.
    EXPECT_EQ(model.tiles(), (QList<Tile>{shelf}));
    EXPECT_TRUE(model.folderTiles().isEmpty());
    EXPECT_TRUE(model.scriptTiles().isEmpty());
    EXPECT_EQ(model.stashTiles().size(), 1);
    EXPECT_EQ(host.panelSizes, 2);
    const QStringList lines = loggerLines();
    EXPECT_TRUE(lines.contains("About to remove tile with id " + uuidText(folder.id)
                               + " (tiles before: 3, folderTiles before: 1"));
    EXPECT_TRUE(lines.contains("Removal done (tiles now: 2, folderTiles now: 0"));

    model.removeTile(newUuid()); // an unknown id still logs, saves and recomputes
    EXPECT_EQ(saves(), 3);
    EXPECT_EQ(host.panelSizes, 3);
    const auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tiles.size(), 1);
    EXPECT_TRUE(saved->folderTiles.isEmpty());
    EXPECT_TRUE(saved->scriptTiles.isEmpty());
}

// Every edit of a kind's records announces that kind, and only it; a tile's removal announces every kind.
TEST_F(DataModelTest, RecordEditsAnnounceTheirKind)
{
    using Kinds = QList<TileType>;
    const Tile folder = addTile(TileType::folder, {1, 1}, {0, 0});
    struct Case {
        const char* edit;
        std::function<void()> run;
        Kinds announced;
    };
    // The model has no records at the start, so setting an empty list over an empty one, or
    // removing an unknown record id, still announces the kind. Where several kinds are announced,
    // the order is folder, stash, script, and the comparison below depends on it.
    const Case cases[] = {
        {"folders", [&] { model.setFolderTiles({}); }, {TileType::folder}},
        {"shelves", [&] { model.setStashTiles({}); }, {TileType::stash}},
        {"scripts", [&] { model.setScriptTiles({}); }, {TileType::script}},
        {"add shelf", [&] { model.addShelfTile(1, 1); }, {TileType::stash}},
        {"add folder", [&] { model.addFolderTile(QUrl("file:///a"), 1, 1, 0, 0, true); }, {TileType::folder}},
        {"by record id", [&] { model.removeRecords(TileType::script, newUuid()); }, {TileType::script}},
        {"remove", [&] { model.removeTile(folder.id); }, {TileType::folder, TileType::stash, TileType::script}},
        {"load", [&] { model.load({}); }, {TileType::folder, TileType::stash, TileType::script}},
    };
    for (const Case& c : cases) {
        // A new spy for each case, so that it holds only the signals of that one edit.
        QSignalSpy spy(&model, &DataModel::recordsChanged);
        c.run();
        Kinds kinds;
        for (const QList<QVariant>& args : spy)
            kinds.append(args.at(0).value<TileType>());
        EXPECT_EQ(kinds, c.announced) << c.edit;
    }
}

TEST_F(DataModelTest, RemoveAllLeavesAnEmptySavedSet)
{
    const Tile shelf = addTile(TileType::stash, {1, 1}, {0, 0});
    const Tile folder = addTile(TileType::folder, {1, 1}, {1, 0});
    model.setStashTiles({ShelfTilePtr::create(shelf.id, newUuid())});
    model.setFolderTiles({FolderTilePtr::create(folder.id, newUuid(), QUrl("file:///a/"))});
    model.removeAllTiles();
    EXPECT_TRUE(model.tiles().isEmpty());
    EXPECT_TRUE(model.stashTiles().isEmpty());
    EXPECT_EQ(host.panelSizes, 1);
    EXPECT_TRUE(loggerLines().contains("About to remove all tiles (tiles before: 2, folderTiles before: 1"));
    // The set is saved as an empty one and not deleted from the store, so reading it back still
    // gives a value.
    const auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->tiles.isEmpty() && saved->folderTiles.isEmpty() && saved->stashTiles.isEmpty());
}

TEST_F(DataModelTest, AddFolderTileBookmarksTheSlashEndedUrlAndRefreshesTheRecord)
{
    addTile(TileType::stash, {1, 3}, {3, 0});
    // The last argument chooses the place. With true, the given (5, 5) is ignored and the tile
    // goes below the others, to (0, 3), since the stash tile ends at row 3; with false, (1, 7) is
    // used as given.
    model.addFolderTile(QUrl::fromLocalFile("/home/u/My Docs"), 2, 2, 5, 5, true);
    model.addFolderTile(QUrl::fromLocalFile("/home/u/My Docs/"), 2, 2, 1, 7, false);
    ASSERT_EQ(model.tiles().size(), 3);
    EXPECT_EQ(model.tiles()[1].position, (TilePosition{0, 3}));
    EXPECT_EQ(model.tiles()[2].position, (TilePosition{1, 7}));
    EXPECT_EQ(model.tiles()[1].tint, TileColor::clear);
    ASSERT_EQ(model.folderTiles().size(), 2);
    EXPECT_EQ(model.folderTiles()[0]->url().toString(QUrl::FullyEncoded), "file:///home/u/My%20Docs/");
    EXPECT_EQ(model.folderTiles()[0]->tileId(), model.tiles()[1].id);
    // Both calls name the same folder once the slash is added. They still make two tiles with a
    // record each; adding does not look for duplicates.
    EXPECT_NE(model.folderTiles()[0]->id(), model.folderTiles()[1]->id());
    EXPECT_TRUE(sharedDefaults().dataValue("bd_file:///home/u/My%20Docs/"));
    // The host receives the very records the model holds, not copies, so what a refresh writes
    // into them shows up in the model.
    EXPECT_EQ(host.refreshed, model.folderTiles());
    EXPECT_EQ(host.panelSizes, 2);
    EXPECT_EQ(stored()->folderTiles.size(), 2);
}

TEST_F(DataModelTest, AModelWithoutTheApplicationStateOnlySaves)
{
    // Takes away the connections as well as the lookup. The edits must work without a listener and
    // still save.
    host.leave(&model);
    model.addShelfTile(2, 2);
    model.addFolderTile(QUrl("file:///tmp/x/"), 2, 2, 0, 0, true);
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(host.panelSizes + host.actionPanelSizes + host.refreshed.size(), 0);
}

TEST_F(DataModelTest, ChooseFolderAddsOnOkAndNothingOnCancel)
{
    ASSERT_FALSE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).isEmpty());
    int completions = 0;
    model.chooseFolder(2, 2, [&] { ++completions; });
    EXPECT_EQ(fakes.fileChooser->folderRequests, 1);
    fakes.fileChooser->answerFolder(std::nullopt);
    EXPECT_TRUE(model.tiles().isEmpty());
    EXPECT_EQ(saves(), 0);

    addTile(TileType::stash, {4, 1}, {0, 0});
    model.chooseFolder(2, 2, [&] { ++completions; });
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile("/data/photos"));
    // One cancel and one choice have been answered, and the completion ran once: a cancelled
    // chooser does not call it.
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(model.tiles().size(), 2);
    EXPECT_EQ(model.tiles()[1].position, (TilePosition{0, 1}));
    EXPECT_EQ(model.folderTiles().first()->url().toString(), "file:///data/photos/");
    EXPECT_EQ(host.panelSizes, 1);
    EXPECT_EQ(host.refreshed.size(), 1);
}

TEST_F(DataModelTest, TheChooserOpensInDocumentsWhenItExistsAndSaysSelect)
{
    // The Documents folder as the desktop's user-dirs file names it.
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Docs"));
    // Qt reads the Documents location from this file each time it is asked, so writing it here is
    // enough to redirect the running test.
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

    // The missing folder comes first because the second round creates it. While it is missing, the
    // chooser gets an empty start directory instead of a path that does not exist.
    for (const bool exists : {false, true}) {
        if (exists) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        model.chooseFolder(2, 2, [] {});
        EXPECT_EQ(fakes.fileChooser->lastFolderChoice.startDirectory, exists ? documents : QString()) << exists;
        EXPECT_EQ(fakes.fileChooser->lastFolderChoice.acceptLabel, QStringLiteral("Select")) << exists;
        fakes.fileChooser->answerFolder(std::nullopt);
    }
    EXPECT_EQ(fakes.fileChooser->folderRequests, 2);
    // The file names a folder inside a temporary directory that is about to go, and later tests in
    // the same program would otherwise be sent there.
    dirs.remove();
}

TEST_F(DataModelTest, AFolderChosenAfterASetSwitchGoesIntoThatSetAsStoredNow)
{
    // Set 2 has a newer edit saved by another model of the same set while the chooser was open.
    model.setSet(2);
    model.chooseFolder(2, 2, [] {});
    DataModel newer;
    newer.setSet(2);
    // The first model of set 2 knows nothing of this shelf. Saving that model's own tiles when the
    // answer comes would wipe the shelf out, so the folder must be added to what is stored at that
    // moment.
    newer.addShelfTile(1, 1);
    DataModel shownSet3;
    shownSet3.setSet(3);
    host.show(&shownSet3);
    host.refreshed.clear();

    fakes.fileChooser->answerFolder(QUrl::fromLocalFile("/data/photos/"));
    const auto set2 = stored(2);
    ASSERT_TRUE(set2);
    ASSERT_EQ(set2->tiles.size(), 2);
    EXPECT_EQ(set2->tiles[0].type, TileType::stash);
    EXPECT_EQ(set2->tiles[1].type, TileType::folder);
    // The stored shelf is one row high, so the position is worked out from the stored tiles; the
    // empty model that opened the chooser would have given (0, 0).
    EXPECT_EQ(set2->tiles[1].position, (TilePosition{0, 1}));
    EXPECT_EQ(set2->stashTiles.size(), 1);
    EXPECT_EQ(set2->folderTiles.size(), 1);
    EXPECT_TRUE(shownSet3.tiles().isEmpty());
    EXPECT_FALSE(stored(3));
    // The folder went into a set that is not on screen, so there is no shown tile to refresh.
    EXPECT_TRUE(host.refreshed.isEmpty());

    // When the shown model holds the chooser's set (reloaded meanwhile), the folder goes into it.
    model.chooseFolder(2, 2, [] {});
    DataModel reloaded;
    reloaded.setSet(2);
    reloaded.load(*stored(2));
    // The set's number decides here, not the model object: this one did not open the chooser but
    // holds set 2, so it takes the folder, saves it and has it refreshed.
    host.show(&reloaded);
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile("/data/music/"));
    EXPECT_EQ(reloaded.tiles().size(), 3);
    EXPECT_EQ(stored(2)->tiles.size(), 3);
    EXPECT_EQ(host.refreshed.size(), 1);
}

TEST_F(DataModelTest, ChooserAnsweringAfterItsModelIsGoneStillReachesTheStoredSet)
{
    host.leave(&model);
    auto gone = std::make_unique<DataModel>();
    gone->setSet(4);
    gone->chooseFolder(2, 2, [] {});
    // The chooser's answer outlives the model that asked for it, so the callback may not touch
    // that model and has to carry the set's number itself. Set 4 had never been saved; the answer
    // creates it.
    gone.reset();
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile("/data/x"));
    ASSERT_TRUE(stored(4));
    EXPECT_EQ(stored(4)->folderTiles.size(), 1);
}

} // namespace
