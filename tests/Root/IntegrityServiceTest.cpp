// The launch's integrity check: orphaned tiles leave the store at once, orphaned records leave memory only.
#include "Root/IntegrityService.h"
#include "Core/Storage/TilesStorageService.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "Root/DataModel.h"

#include <gtest/gtest.h>

namespace {

// Both the defaults and the log are shared by the whole process, so each test starts by clearing
// them; otherwise entries from an earlier test would be counted by saves() and loggerLines().
class Integrity : public ::testing::Test {
protected:
    void SetUp() override
    {
        sharedDefaults().clear();
        LogStore::shared().clear();
    }

    // Each call takes a new id, so a record belongs to a tile only where a test passes that tile's
    // id on.
    Tile tile(TileType type = TileType::folder) { return Tile{type, newUuid(), {1, 1}, {0, 0}, TileColor::clear}; }
    // Keeps the check's own report and drops other messages, such as those about saving. The
    // report comes in pairs of lines, tiles first, then folder, stash and script records, so
    // mid(0, 2) is the tile pair and mid(2) the record pairs.
    static QStringList loggerLines()
    {
        QStringList out;
        for (const auto& e : LogStore::shared().entries())
            if (e.category == QLatin1String("Logger")
                && (e.message.startsWith("Found ") || e.message.endsWith(" left.")))
                out << e.message;
        return out;
    }
    // Counts save messages since the log was last cleared, whatever their category; the bool adds
    // 0 or 1.
    static int saves()
    {
        int n = 0;
        for (const auto& e : LogStore::shared().entries())
            n += e.message.startsWith(QLatin1String("Saving config in set "));
        return n;
    }

    DataModel model;
};

TEST_F(Integrity, ASoundSetIsLeftAsItIs)
{
    const Tile folder = tile(), shelfNamedFolder = tile(TileType::folder), script = tile(TileType::script);
    model.setTiles({folder, shelfNamedFolder, script});
    model.setFolderTiles({FolderTilePtr::create(folder.id, newUuid(), QUrl("file:///a/"))});
    model.setStashTiles({ShelfTilePtr::create(shelfNamedFolder.id, newUuid())}); // any kind of record keeps a tile
    model.setScriptTiles({ScriptTilePtr::create(script.id, newUuid(), QUrl("file:///s.sh"))});
    IntegrityService(&model).checkIntegrity();
    EXPECT_EQ(model.tiles().size(), 3);
    EXPECT_EQ(saves(), 0);
    // Both lines of a pair are expected even when nothing was orphaned.
    EXPECT_EQ(loggerLines(),
              (QStringList{"Found 0 orphaned tiles...", "3 tiles left.", "Found 0 orphaned folder tiles...",
                           "1 folder tiles left.", "Found 0 orphaned stash tiles...", "1 stash tiles left.",
                           "Found 0 orphaned script tiles...", "1 script tiles left."}));
}

TEST_F(Integrity, OrphanedTilesAreRemovedAndSavedAtOnce)
{
    // The orphan stands first in the list and has no record of any kind, while the tile behind it
    // must survive.
    const Tile kept = tile(), orphan = tile(TileType::stash);
    model.setTiles({orphan, kept});
    model.setFolderTiles({FolderTilePtr::create(kept.id, newUuid(), QUrl("file:///a/"))});
    IntegrityService(&model).checkIntegrity();
    EXPECT_EQ(model.tiles(), (QList<Tile>{kept}));
    EXPECT_EQ(saves(), 1);
    // Read back from storage, not from the model, to show that the removal was stored as well.
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles.size(), 1);
    EXPECT_EQ(loggerLines().mid(0, 2), (QStringList{"Found 1 orphaned tiles...", "1 tiles left."}));
}

TEST_F(Integrity, OrphanedRecordsLeaveMemoryButStayStoredUntilTheNextSave)
{
    const Tile kept = tile();
    // Two folder records get the same record id but different absent tiles, and the sound record
    // stands between them. Both must go, hence "Found 2" below.
    const QUuid missing = newUuid(), sharedId = newUuid();
    model.setTiles({kept});
    model.setFolderTiles({FolderTilePtr::create(missing, sharedId, QUrl("file:///gone/")),
                          FolderTilePtr::create(kept.id, newUuid(), QUrl("file:///a/")),
                          FolderTilePtr::create(newUuid(), sharedId, QUrl("file:///twin/"))});
    model.setStashTiles({ShelfTilePtr::create(missing, newUuid())});
    model.setScriptTiles({ScriptTilePtr::create(missing, newUuid(), QUrl("file:///s.sh"))});
    // Puts all three folder records into storage. The log is cleared afterwards so that this save
    // does not count in saves() below.
    model.save();
    LogStore::shared().clear();

    IntegrityService(&model).checkIntegrity();
    ASSERT_EQ(model.folderTiles().size(), 1);
    EXPECT_EQ(model.folderTiles().first()->tileId(), kept.id);
    EXPECT_TRUE(model.stashTiles().isEmpty());
    EXPECT_TRUE(model.scriptTiles().isEmpty());
    EXPECT_EQ(saves(), 0);
    // Memory is down to one folder record, but storage still has the three from the save above.
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->folderTiles.size(), 3);
    EXPECT_EQ(loggerLines().mid(2), (QStringList{"Found 2 orphaned folder tiles...", "1 folder tiles left.",
                                                 "Found 1 orphaned stash tiles...", "0 stash tiles left.",
                                                 "Found 1 orphaned script tiles...", "0 script tiles left."}));
}

TEST_F(Integrity, WithoutModelNothingHappens)
{
    // A null model is accepted: the call returns without logging even the zero counts.
    IntegrityService(nullptr).checkIntegrity();
    EXPECT_TRUE(loggerLines().isEmpty());
}

} // namespace
