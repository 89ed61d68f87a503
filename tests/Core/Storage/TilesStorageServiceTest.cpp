// The four stored tile sets: keys, decode rules, round trips, log lines and unreadable documents kept aside.
#include "Core/Storage/TilesStorageService.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Ids for the hand-written JSON below: kId1 is a tile's id and the tileId a folder record refers
// to, kId2 the record's own id or the id of a second tile.
const char* kId1 = "11111111-2222-4333-8444-555555555555";
const char* kId2 = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";

class TilesStorage : public ::testing::Test {
protected:
    // The tests share both stores, so each starts by emptying them. Keys or log lines left by an
    // earlier test would upset the exact comparisons of keys() and the counted messages.
    void SetUp() override
    {
        sharedDefaults().clear();
        LogStore::shared().clear();
    }
    // Writes bytes past the service, to plant documents that did not come from saveTilesConfig.
    static void store(const QString& key, const QByteArray& data) { sharedDefaults().setValue(key, data); }
    // Dereferences the stored value without a check, so the set has to be saved first. Bytes that
    // are not a JSON object would give an empty object, not a failure.
    static QJsonObject storedObject(int set)
    {
        return QJsonDocument::fromJson(*sharedDefaults().dataValue(TilesStorageService::key(set))).object();
    }
    // Keeps the order of the store, which lets a test address a line by its index.
    static QStringList messages(const QString& category)
    {
        QStringList out;
        for (const auto& e : LogStore::shared().entries())
            if (e.category == category)
                out << e.message;
        return out;
    }
};

// Gives four tiles of different types and one record each for the folder, the shelf and the
// script; the external tile has none. The ids are new on each call, so a test that compares must
// hold on to one result.
TilesConfig sampleConfig()
{
    TilesConfig c;
    // Named up front because each is used twice, in the tile and in the record that belongs to it.
    const QUuid folderTile = newUuid(), shelfTile = newUuid(), scriptTile = newUuid();
    c.tiles = {Tile{TileType::folder, folderTile, {2, 2}, {0, 0}, TileColor::green},
               Tile{TileType::stash, shelfTile, {1, 2}, {2, 0}, TileColor::clear},
               Tile{TileType::script, scriptTile, {1, 1}, {3, 0}, TileColor::purple},
               Tile{TileType::external, newUuid(), {4, 1}, {0, 2}, TileColor::red}};
    // The escaped space shows whether the percent-encoding survives being stored.
    c.folderTiles = {FolderTilePtr::create(folderTile, newUuid(), QUrl("file:///home/u/My%20Docs/"))};
    c.stashTiles = {ShelfTilePtr::create(shelfTile, newUuid())};
    c.scriptTiles = {ScriptTilePtr::create(scriptTile, newUuid(), QUrl("file:///home/u/run.sh"))};
    return c;
}

// Set 1 has the bare key; the other numbers tried here, 0 included, are appended to it.
TEST_F(TilesStorage, KeysAreTcForSetOneAndTcNOtherwise)
{
    EXPECT_EQ(TilesStorageService::key(1), "tc");
    EXPECT_EQ(TilesStorageService::key(2), "tc2");
    EXPECT_EQ(TilesStorageService::key(4), "tc4");
    EXPECT_EQ(TilesStorageService::key(0), "tc0");
    TilesStorageService::saveTilesConfig(1, {});
    TilesStorageService::saveTilesConfig(2, {});
    // Compared as a whole list, so a plain save may not leave any further key behind.
    EXPECT_EQ(sharedDefaults().keys(), (QStringList{"tc", "tc2"}));
    // This key gets a document that would decode and tc one that cannot, so a load that fell back
    // to tc1 would succeed and fail the test.
    store("tc1", TilesConfig{}.encode());
    store("tc", "not json");
    EXPECT_FALSE(TilesStorageService::loadTilesConfig(1)); // tc1 is never read
}

TEST_F(TilesStorage, RoundTripsASetInOrderAndWritesAllFourKeys)
{
    TilesConfig config = sampleConfig();
    // Parked files belong to the running shelf and not to the set: the stored record has no key
    // for them, and the loaded shelf comes back empty.
    config.stashTiles.first()->appendStashedFiles({QUrl("file:///tmp/parked.txt")});
    TilesStorageService::saveTilesConfig(3, config);

    const QJsonObject stored = storedObject(3);
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order they were
    // inserted in.
    EXPECT_EQ(stored.keys(), (QStringList{"folderTiles", "scriptTiles", "stashTiles", "tiles"}));
    EXPECT_EQ(stored.value("folderTiles").toArray().first().toObject().value("url").toString(),
              "file:///home/u/My%20Docs/");
    EXPECT_EQ(stored.value("stashTiles").toArray().first().toObject().keys(), (QStringList{"id", "tileId"}));

    const auto loaded = TilesStorageService::loadTilesConfig(3);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->tiles.size(), config.tiles.size());
    for (qsizetype i = 0; i < config.tiles.size(); ++i)
        EXPECT_TRUE(samePlacement(loaded->tiles[i], config.tiles[i])) << i;
    EXPECT_EQ(loaded->folderTiles.first()->url(), config.folderTiles.first()->url());
    EXPECT_EQ(loaded->folderTiles.first()->id(), config.folderTiles.first()->id());
    EXPECT_EQ(loaded->scriptTiles.first()->path(), config.scriptTiles.first()->path());
    EXPECT_EQ(loaded->stashTiles.first()->tileId(), config.stashTiles.first()->tileId());
    EXPECT_TRUE(loaded->stashTiles.first()->stashedFiles().isEmpty());
    // Covers the fields not compared one by one. As config still holds a parked file and loaded
    // does not, equal bytes also show that encode leaves such files out.
    EXPECT_EQ(loaded->encode(), config.encode());

    // An empty set still writes its four arrays, rather than leaving them out or storing null.
    TilesStorageService::saveTilesConfig(4, {});
    const QJsonObject empty = storedObject(4);
    for (const char* key : {"folderTiles", "stashTiles", "scriptTiles", "tiles"})
        EXPECT_TRUE(empty.value(key).isArray() && empty.value(key).toArray().isEmpty()) << key;
}

TEST_F(TilesStorage, DecodesOptionalKeysAndRefusesTheWholeSetForOneBadElement)
{
    // Has neither position nor colour, so the accepted cases also show that a tile may lack both.
    const QByteArray goodTile =
        QByteArray("{\"type\":\"folder\",\"id\":\"") + kId1 + "\",\"size\":{\"width\":2,\"height\":2}}";
    const QByteArray goodRecord =
        QByteArray("{\"tileId\":\"") + kId1 + "\",\"id\":\"" + kId2 + "\",\"url\":\"file:///a/\"}";
    struct Case {
        const char* name;
        QByteArray json;
        int tiles; // -1: refused
    };
    // A missing or null array counts as empty and an unknown key is ignored, but one bad element
    // refuses the whole set: in "one unknown type" a good folder tile comes first and still
    // nothing loads. The truncated case keeps 30 bytes of the tile, which ends it inside the id.
    const Case cases[] = {
        {"empty object", "{}", 0},
        {"null tiles", "{\"tiles\":null,\"folderTiles\":null}", 0},
        {"unknown key", "{\"tiles\":[" + goodTile + "],\"theme\":\"x\"}", 1},
        {"record and tile", "{\"tiles\":[" + goodTile + "],\"folderTiles\":[" + goodRecord + "]}", 1},
        {"one unknown type",
         "{\"tiles\":[" + goodTile + ",{\"type\":\"widget\",\"id\":\"" + kId2
             + "\",\"size\":{\"width\":1,\"height\":1}}]}",
         -1},
        {"record without url", QByteArray("{\"folderTiles\":[{\"tileId\":\"") + kId1 + "\",\"id\":\"" + kId2 + "\"}]}",
         -1},
        {"tiles not array", "{\"tiles\":{}}", -1},
        {"array document", "[]", -1},
        {"truncated", "{\"tiles\":[" + goodTile.left(30), -1},
        {"not utf8", "{\"tiles\":[],\"x\":\"\xff\xfe\"}", -1},
        {"empty data", "", -1},
    };
    for (const Case& c : cases) {
        store("tc2", c.json);
        const auto loaded = TilesStorageService::loadTilesConfig(2);
        if (c.tiles < 0) {
            EXPECT_FALSE(loaded) << c.name;
        } else {
            // Has to stop the test on failure, because the next line reads through the optional.
            ASSERT_TRUE(loaded) << c.name;
            EXPECT_EQ(loaded->tiles.size(), c.tiles) << c.name;
        }
    }
}

TEST_F(TilesStorage, ATextValueOrNothingStoredLoadsAsNothing)
{
    EXPECT_FALSE(TilesStorageService::loadTilesConfig(2));
    // As bytes the same two characters load as an empty set, so what is refused here is the stored
    // type and not the content.
    sharedDefaults().setValue("tc2", QStringLiteral("{}"));
    EXPECT_FALSE(TilesStorageService::loadTilesConfig(2));
}

TEST_F(TilesStorage, KeepsTheRawValueOfAnUnreadableSetBeforeASaveReplacesIt)
{
    // One tile, its type spelled with a capital where the accepted documents have "folder", and
    // without id or size.
    const QByteArray damaged = "{\"tiles\":[{\"type\":\"Folder\"}]}";
    store("tc2", damaged);
    // Loaded twice on purpose: the second failure must not announce the kept copy again, which the
    // count of 1 below checks.
    EXPECT_FALSE(TilesStorageService::loadTilesConfig(2));
    EXPECT_FALSE(TilesStorageService::loadTilesConfig(2));
    TilesStorageService::saveTilesConfig(2, sampleConfig());
    // By now tc2 holds a readable set, so this save has nothing to put aside and must leave the
    // kept copy alone.
    TilesStorageService::saveTilesConfig(2, {});
    EXPECT_EQ(sharedDefaults().dataValue("tc2.unreadable"), damaged);
    EXPECT_EQ(messages("Logger").filter("is kept under tc2.unreadable").size(), 1);

    // A later, different unreadable value does not push out the first one; a save over an unloaded one keeps it too.
    sharedDefaults().setValue("tc2", QStringLiteral("a text value"));
    TilesStorageService::saveTilesConfig(2, {});
    EXPECT_EQ(sharedDefaults().dataValue("tc2.unreadable"), damaged);
    // The second copy gets the suffix .2 and keeps its type: it is read back as text, where the
    // first one was bytes.
    EXPECT_EQ(sharedDefaults().stringValue("tc2.unreadable.2"), "a text value");
    EXPECT_TRUE(TilesStorageService::loadTilesConfig(2));
}

TEST_F(TilesStorage, HostileDocumentsNeverCrashAndAreKept)
{
    // A reader that recursed without a depth limit would run out of stack on this.
    QByteArray deep(100000, '[');
    QByteArray garbage(10 * 1024 * 1024, '\0');
    // Byte i is i * 7919 modulo 251, so the data starts 0, 138, 25 and is the same on each run.
    // The 64-bit product is needed because it passes the range of int long before the 10 MiB are
    // full.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((quint64(i) * 7919u) % 251u);
    // The width is beyond the range of a double and the height, about 1e20, beyond that of a
    // 64-bit integer, so neither can be turned into a cell count.
    const QByteArray huge = QByteArray("{\"tiles\":[{\"type\":\"folder\",\"id\":\"") + kId1
                            + "\",\"size\":{\"width\":1e400,\"height\":99999999999999999999}}]}";
    // Where each is kept once a set is saved in its place: aside, or, when the settings file could not hold it twice
    // and still be read back, where it was (that set is then not saved).
    const struct {
        QByteArray hostile;
        bool keptAside;
    } cases[] = {{deep, true}, {garbage, false}, {huge, true}};
    // Each document gets a set of its own, 1 to 3, so the kept copies do not compete for one key.
    int set = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(set);
        store(TilesStorageService::key(set), c.hostile);
        EXPECT_FALSE(TilesStorageService::loadTilesConfig(set));
        TilesStorageService::saveTilesConfig(set, {});
        const QString keptUnder = c.keptAside ? TilesStorageService::unreadableKey(set) : TilesStorageService::key(set);
        EXPECT_EQ(sharedDefaults().dataValue(keptUnder), c.hostile);
        ++set;
    }
}

TEST_F(TilesStorage, MangledDocumentsDecodeToNothingOrToASetThatRoundTrips)
{
    const QByteArray good = sampleConfig().encode();
    // The fixed seed repeats the same 3000 rounds on each run, so a failure can be reproduced.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 3000; ++round) {
        QByteArray mangled = good;
        const int edits = 1 + int(random.bounded(4));
        // An edit can empty the document, for instance a truncation at 0. The loop ends then, as
        // the position is drawn from below the size.
        for (int e = 0; e < edits && !mangled.isEmpty(); ++e) {
            const int at = int(random.bounded(mangled.size()));
            switch (random.bounded(4)) {
            case 0:
                mangled[at] = char(random.bounded(256));
                break;
            case 1:
                mangled.truncate(at);
                break;
            case 2:
                // Takes out 1 to 8 bytes; Qt cuts the range off at the end of the array.
                mangled.remove(at, 1 + int(random.bounded(8)));
                break;
            default:
                // Repeats up to 12 bytes of the document elsewhere, which doubles pieces of real
                // syntax such as keys and brackets.
                mangled.insert(at, mangled.mid(int(random.bounded(mangled.size())), 12));
                break;
            }
        }
        const auto decoded = TilesConfig::decode(mangled);
        // Some edits leave a valid document. Its set is compared with its own second encoding and
        // not with the mangled text, since the text may hold unknown keys that decoding ignores.
        if (decoded) {
            const auto again = TilesConfig::decode(decoded->encode());
            ASSERT_TRUE(again) << mangled.constData();
            EXPECT_EQ(again->encode(), decoded->encode());
        }
    }
}

TEST_F(TilesStorage, LogsLoadAndSaveLinesWithTheirCallSite)
{
    TilesConfig config = sampleConfig();
    TilesStorageService::saveTilesConfig(2, config);
    ASSERT_TRUE(TilesStorageService::loadTilesConfig(2));
    // The indexes below rest on a fixed order: 0 opens the save, 1 to 4 are the tiles, 5 to 7 the
    // folder, shelf and script records, 8 to 10 the totals, the key and the encoding; the load
    // starts at 11.
    const QStringList lines = messages("Log");
    const QString tileId = uuidText(config.tiles.first().id);
    // Stops at the colon, so the check does not depend on the line of the service that logs.
    const QString save = " (Core/Storage/TilesStorageService:";
    // Index 13 is the highest one read below, so fewer than 14 lines must end the test here.
    ASSERT_GE(lines.size(), 14);
    EXPECT_TRUE(lines[0].startsWith("Saving config in set 2" + save));
    EXPECT_TRUE(lines[0].endsWith(" saveTilesConfig(set:config:))"));
    EXPECT_TRUE(lines[1].startsWith(" t- " + tileId + ", TileSize(width: 2, height: 2), folder" + save));
    EXPECT_TRUE(lines[5].startsWith(" ft- " + tileId + ", file:///home/u/My%20Docs/"));
    EXPECT_TRUE(lines[6].startsWith(" st- "));
    EXPECT_TRUE(lines[7].startsWith(" ct- "));
    EXPECT_TRUE(
        lines[8].startsWith("About to save 4 tiles, and 1 folder tiles, and 1 stash tiles, and 1 script tiles"));
    EXPECT_TRUE(lines[9].startsWith("Saving config in user defaults with key tc2"));
    EXPECT_TRUE(lines[10].startsWith("Config encoded using "));
    EXPECT_TRUE(lines[11].startsWith("Loading tiles from user config for set 2"));
    EXPECT_TRUE(lines[11].endsWith(" loadTilesConfig(set:))"));
    EXPECT_TRUE(lines[12].startsWith("Selected key is tc2"));
    EXPECT_TRUE(lines[13].startsWith("Data loaded for key tc2 of length "));
    EXPECT_TRUE(lines.last().startsWith(
        "Loading finished, with 4 tiles, and 1 folder tiles, and 1 stash tiles, and 1 script tiles"));
}

} // namespace
