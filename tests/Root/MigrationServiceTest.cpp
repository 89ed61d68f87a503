// The stored-data migration: which steps each version runs, the imports, the re-pack and the opacity rewrite.
#include "Root/MigrationService.h"
#include "Core/Storage/TilesStorageService.h"
#include "Model/Settings.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "support/CapturingSink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Old data, new sets and the version all live in the shared defaults. Tests that try several cases
// in a loop call SetUp() again themselves, since gtest runs it once per test and not once per
// case.
class Migration : public ::testing::Test {
protected:
    void SetUp() override
    {
        sharedDefaults().clear();
        LogStore::shared().clear();
    }
    // Writes the array as compact JSON bytes under the given key, the form in which the imports
    // find older data.
    static void storeJson(const QString& key, const QJsonArray& array)
    {
        sharedDefaults().setValue(key, QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    // Builds one element of the older "tiles" array, with its fields nested under "tile". The
    // height is fixed at 2; the width varies because it decides where the next tile goes.
    static QJsonObject legacyTile(const QString& id, int width, const QString& url)
    {
        return QJsonObject{
            {"tile", QJsonObject{{"id", id}, {"size", QJsonObject{{"width", width}, {"height", 2}}}, {"url", url}}}};
    }
    // A stored set of tiles with the given widths, tinted, with one shelf and one script record.
    static TilesConfig storeSet(int set, const QList<int>& widths)
    {
        TilesConfig c;
        // Position {7, 7} and the blue tint are values a re-pack must change, so a set that was
        // left alone can be told from one that was rewritten.
        for (int w : widths)
            c.tiles.append(Tile{TileType::stash, newUuid(), {w, 1}, {7, 7}, TileColor::blue});
        // first() and last() need a non-empty list. With a single width, both records belong to
        // the same tile.
        if (!c.tiles.isEmpty()) {
            c.stashTiles = {ShelfTilePtr::create(c.tiles.first().id, newUuid())};
            c.scriptTiles = {ScriptTilePtr::create(c.tiles.last().id, newUuid(), QUrl("file:///s.sh"))};
        }
        TilesStorageService::saveTilesConfig(set, c);
        return c;
    }
    static QList<TilePosition> positions(int set)
    {
        QList<TilePosition> out;
        // The result is dereferenced unchecked, so the set must be stored and readable when this
        // is called.
        const auto config = TilesStorageService::loadTilesConfig(set);
        for (const Tile& t : config->tiles)
            out << t.position;
        return out;
    }
};

TEST_F(Migration, EachVersionRunsItsStepsAndEndsAtTwoFour)
{
    struct Case {
        std::optional<QString> version;
        QString steps; // U: userPaths import, T: "tiles" import, 2: 2.1 -> 2.2, R: re-pack
        QString end;
    };
    // A missing version takes the same path as "2.3", "10" the same as "1", and "2.0.5" the same
    // as "2.0". From "2.0" the "tiles" import runs twice, before and after the 2.2 step. "x" and
    // the empty string match no step and stay stored as they are.
    const Case cases[] = {
        {std::nullopt, "R", "2.4"}, {"1", "U2TR", "2.4"},  {"10", "U2TR", "2.4"}, {"2.0", "T2TR", "2.4"},
        {"2.0.5", "T2TR", "2.4"},   {"2.1", "2TR", "2.4"}, {"2.2", "TR", "2.4"},  {"2.3", "R", "2.4"},
        {"2.4", "", "2.4"},         {"x", "", "x"},        {"", "", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.version)
            sharedDefaults().setValue("currentVersion", *c.version);
        // Both older keys are filled in every case, so an import that runs has something to log,
        // and one that should not run would show up in the steps.
        storeJson("userPaths", QJsonArray{QJsonObject{{"id", uuidText(newUuid())}, {"url", "file:///a"}}});
        storeJson("tiles", QJsonArray{legacyTile(uuidText(newUuid()), 1, "file:///b/")});
        storeSet(2, {1});
        MigrationService().migrate();
        const QStringList lines = loggerLines();

        QString steps;
        // Letters are added in the order of the log lines, so the comparison checks the order of
        // these steps and not just their presence.
        for (const QString& line : lines) {
            if (line.endsWith(" shortcut urls"))
                steps += 'U';
            else if (line.endsWith(" loaded objects"))
                steps += 'T';
            else if (line == "currentVersion set to 2.2")
                steps += '2';
        }
        // The re-pack is read from its effect: the tile stored blue in set 2 is clear afterwards.
        // R is therefore always added last, whatever the log order.
        if (TilesStorageService::loadTilesConfig(2)->tiles.first().tint == TileColor::clear)
            steps += 'R';
        const QString label = c.version.value_or("absent");
        EXPECT_EQ(steps, c.steps) << label.toStdString();
        EXPECT_EQ(Settings::currentVersion.read(), c.end) << label.toStdString();
        // With no version stored, the log names 2.3 as the starting version.
        EXPECT_EQ(lines.first(),
                  "Data version is " + (c.version ? *c.version : "2.3") + ". Running migration process...");
        EXPECT_EQ(lines.last(), "Migrated data version to " + c.end);
    }
}

TEST_F(Migration, RepackingFillsRowsFourCellsWideAndKeepsEveryRecord)
{
    struct Case {
        int set;
        QList<int> widths;
        QList<TilePosition> expected;
    };
    // A tile goes to the next row, two cells down, when column plus width exceeds 4. Widths 2, 2,
    // 1: 2 + 2 = 4 still fits, then 4 + 1 does not, giving {0, 2}. A tile of width 5 does not fit
    // even at column 0, so it leaves row 0 empty and lands at {0, 2}; the 1 behind it moves on to
    // {0, 4}. In set 4 the huge widths make the sum exceed a 32-bit int, yet each must simply
    // start a new row.
    const Case cases[] = {
        {1, {2, 2, 1}, {{0, 0}, {2, 0}, {0, 2}}},
        {2, {3, 3}, {{0, 0}, {0, 2}}},
        {3, {5, 1}, {{0, 2}, {0, 4}}},
        {4, {1, 1, 1, 1, 2147483647, 2147483647}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 2}, {0, 4}}},
    };
    // All sets are stored before the one call that re-packs them. The cases are listed in set
    // order from 1, which is why before[c.set - 1] finds the matching set.
    QList<TilesConfig> before;
    for (const Case& c : cases)
        before << storeSet(c.set, c.widths);
    // Called directly, so no stored version takes part in the choice of steps.
    MigrationService().migrate23To24();
    for (const Case& c : cases) {
        EXPECT_EQ(positions(c.set), c.expected) << c.set;
        const auto after = TilesStorageService::loadTilesConfig(c.set);
        for (const Tile& t : after->tiles)
            EXPECT_EQ(t.tint, TileColor::clear);
        const TilesConfig& was = before[c.set - 1];
        ASSERT_EQ(after->stashTiles.size(), 1);
        ASSERT_EQ(after->scriptTiles.size(), 1);
        // The ids were random when stored, so equal ids mean that the record was carried over and
        // not made anew.
        EXPECT_EQ(after->stashTiles.first()->id(), was.stashTiles.first()->id());
        EXPECT_EQ(after->scriptTiles.first()->path(), was.scriptTiles.first()->path());
    }
}

TEST_F(Migration, RepackingSkipsMissingAndUnreadableSetsAndWritesEmptyOnes)
{
    // Four states side by side: set 1 is stored but empty, set 2 has no key, set 3 cannot be
    // parsed, and set 4 is ordinary. The broken third must not keep the fourth from being
    // re-packed.
    TilesStorageService::saveTilesConfig(1, {});
    sharedDefaults().setValue("tc3", QByteArray("{broken"));
    storeSet(4, {2});
    MigrationService().migrate23To24();
    // A missing set is not created, and the unreadable bytes stay exactly as they were.
    EXPECT_FALSE(sharedDefaults().contains("tc2"));
    EXPECT_EQ(sharedDefaults().dataValue("tc3"), QByteArray("{broken"));
    EXPECT_TRUE(TilesStorageService::loadTilesConfig(1)->tiles.isEmpty());
    EXPECT_EQ(positions(4), (QList<TilePosition>{{0, 0}}));
}

TEST_F(Migration, TilesImportSkipsBadElementsAndLaysTheRestSideBySide)
{
    sharedDefaults().setValue("currentVersion", "2.0");
    const QString a = uuidText(newUuid()), b = uuidText(newUuid());
    // Two elements are bad: one has an id that does not parse, the other has text where an object
    // belongs. The first good URL lacks its final slash and must gain one; the second must keep
    // its encoded space.
    storeJson("tiles", QJsonArray{legacyTile(a, 1, "file:///home/u/A"), legacyTile("not-a-uuid", 1, "file:///x/"),
                                  QJsonObject{{"tile", "text"}}, legacyTile(b, 3, "file:///home/u/My%20B/")});
    const QByteArray oldTiles = *sharedDefaults().dataValue("tiles");
    MigrationService().migrate();

    const auto set1 = TilesStorageService::loadTilesConfig(1);
    ASSERT_TRUE(set1);
    // From "2.0" this import runs twice, so the second run must not add its tiles to those of the
    // first.
    ASSERT_EQ(set1->tiles.size(), 2);
    EXPECT_TRUE(samePlacement(set1->tiles[0], Tile{TileType::folder, *parseUuid(a), {1, 2}, {0, 0}, TileColor::clear}));
    // The second tile starts at column 1, right behind the first of width 1. As 1 + 3 = 4 just
    // fits a row, the later re-pack leaves it there.
    EXPECT_TRUE(samePlacement(set1->tiles[1], Tile{TileType::folder, *parseUuid(b), {3, 2}, {1, 0}, TileColor::clear}));
    ASSERT_EQ(set1->folderTiles.size(), 2);
    EXPECT_EQ(set1->folderTiles[0]->tileId(), set1->tiles[0].id);
    EXPECT_EQ(set1->folderTiles[0]->url().toString(QUrl::FullyEncoded), "file:///home/u/A/");
    EXPECT_EQ(set1->folderTiles[1]->url().toString(QUrl::FullyEncoded), "file:///home/u/My%20B/");
    EXPECT_EQ(Settings::currentVersion.read(), "2.4");
    // The import reads the older data without deleting or changing it.
    EXPECT_EQ(sharedDefaults().dataValue("tiles"), oldTiles);
    // The 4 counts elements before the bad ones are skipped; the created counts come after.
    EXPECT_TRUE(loggerLines().contains("About to migrate 4 loaded objects"));
    EXPECT_TRUE(loggerLines().contains("Migration finished. 2 folder tiles created. 2 tiles created"));
}

TEST_F(Migration, AnImportThatFindsNothingLeavesSetOneAlone)
{
    // From "1" the userPaths import saves three folder tiles; the later "tiles" import finds no key.
    sharedDefaults().setValue("currentVersion", "1");
    QJsonArray paths;
    for (int i = 0; i < 3; ++i)
        paths.append(QJsonObject{{"id", uuidText(newUuid())}, {"url", QStringLiteral("file:///p%1").arg(i)}});
    storeJson("userPaths", paths);
    MigrationService().migrate();
    const auto set1 = TilesStorageService::loadTilesConfig(1);
    ASSERT_TRUE(set1);
    EXPECT_EQ(set1->folderTiles.size(), 3);
    // Imported paths become tiles two cells wide, so two fill a row and the third opens the next
    // one at y = 2. Had the later import stored its empty result, no tile would be left here.
    EXPECT_EQ(positions(1), (QList<TilePosition>{{0, 0}, {2, 0}, {0, 2}}));
    EXPECT_EQ(set1->tiles[0].size, (TileSize{2, 2}));

    // A user's set survives imports that find unreadable or empty older data.
    SetUp();
    sharedDefaults().setValue("currentVersion", "2.0");
    sharedDefaults().setValue("tiles", QByteArray("not json"));
    storeSet(1, {1, 1});
    MigrationService().migrate();
    EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles.size(), 2);
    EXPECT_EQ(Settings::currentVersion.read(), "2.4");
    // One error for each of the two runs of the import from "2.0".
    EXPECT_EQ(loggerLines().filter("Error decoding legacy data: ").size(), 2);

    // These parse as JSON but yield no tile: elements that are not objects, a document that is not
    // an array, and an empty array. The tile already in set 1 must outlive each.
    for (const QByteArray& other : {QByteArray("[1,2]"), QByteArray("{}"), QByteArray("[]")}) {
        SetUp();
        sharedDefaults().setValue("currentVersion", "2.2");
        sharedDefaults().setValue("tiles", other);
        storeSet(1, {1});
        MigrationService().migrate();
        EXPECT_EQ(TilesStorageService::loadTilesConfig(1)->tiles.size(), 1) << other.constData();
    }
}

TEST_F(Migration, SlightlyTranslucentOpacityBecomesTranslucent)
{
    // Only 2 is rewritten, to 1; 0 and 1 pass through unchanged.
    for (const auto& [stored, expected] : {std::pair{2, 1}, std::pair{0, 0}, std::pair{1, 1}}) {
        sharedDefaults().setValue("panelOpacity", stored);
        MigrationService().migrate();
        EXPECT_EQ(sharedDefaults().integerValue("panelOpacity"), expected) << stored;
        // Also drops the version that migrate() stored, so the next value again starts without
        // one. After the last pass it leaves no opacity either, and the call below must not create
        // one.
        sharedDefaults().clear();
    }
    MigrationService().migrate();
    EXPECT_FALSE(sharedDefaults().contains("panelOpacity"));
}

} // namespace
