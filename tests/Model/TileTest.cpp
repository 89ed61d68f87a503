// The tile value types and the kind records: their stored JSON form and their change notifications.
#include "Model/Tile.h"
#include "Model/FolderTile.h"
#include "Model/ScriptTile.h"
#include "Model/ShelfTile.h"
#include "Model/Uuid.h"

#include <QJsonDocument>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Written in upper case, the form the records are stored in. Tests lower it where reading must
// accept either case.
const QString kId = QStringLiteral("6A1F0C3E-93B4-4D6B-9E5A-2C7D8B1A0F44");

// Text that is not valid JSON becomes an empty object and is refused like a tile without keys. A
// typo in a case that expects refusal would therefore go unnoticed.
std::optional<Tile> decodeText(const char* json)
{
    return Tile::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

TEST(UuidText, PrintsUpperCaseAndReadsOnlyTheStandardForm)
{
    const QUuid id = QUuid::fromString(kId.toLower());
    // QUuid's own text form has braces and lower-case letters, so the stored form needs this
    // function.
    EXPECT_EQ(uuidText(id), kId);
    EXPECT_EQ(parseUuid(kId.toLower()), id);
    // The all-zero id is a valid reading and differs from the empty result given for bad text.
    EXPECT_EQ(parseUuid(QStringLiteral("00000000-0000-0000-0000-000000000000")), QUuid());
    // In turn: braces around the id, one character short, empty, a plus in place of a hyphen, a
    // letter past F, and plain words.
    for (const QString& bad : {QStringLiteral("{") + kId + QStringLiteral("}"), kId.left(35), QString(),
                               QStringLiteral("6A1F0C3E+93B4-4D6B-9E5A-2C7D8B1A0F44"),
                               QStringLiteral("6A1F0C3E-93B4-4D6B-9E5A-2C7D8B1A0F4G"), QStringLiteral("garbage")})
        EXPECT_FALSE(parseUuid(bad).has_value()) << bad.toStdString();
}

// One stored tile and what reading it should give. The name also becomes part of the test's name,
// so it may hold only letters, digits and underscores and must be unique. The defaults for
// position and tint are the values the decoder must fill in when those keys are missing or null.
struct DecodeCase {
    const char* name;
    const char* json;
    bool accepted;
    TilePosition position{};
    TileColor tint = TileColor::clear;
};

class TileDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TileDecode, FollowsTheStoredForm)
{
    const DecodeCase& c = GetParam();
    const auto tile = decodeText(c.json);
    // Whether the tile was accepted is settled first, since a refused one has no fields to
    // compare.
    ASSERT_EQ(tile.has_value(), c.accepted) << c.json;
    if (!tile)
        return;
    EXPECT_EQ(tile->position, c.position);
    EXPECT_EQ(tile->tint, c.tint);
}

// These join the neighbouring string literals at compile time and bring no comma, so each case
// writes the commas between keys itself.
#define ID "\"id\":\"6A1F0C3E-93B4-4D6B-9E5A-2C7D8B1A0F44\""
#define SIZE "\"size\":{\"width\":2,\"height\":1}"

// Type, id and size are required, while position and tint may be missing or null. A value that is
// present must be complete and exact, or the whole tile is refused: "Red" is not "red", and a
// position needs both x and y. Numbers must be whole and fit an int, so 2.0 passes, but 2.5, 1e300
// and 4294967296 (2^32) do not. Unknown keys are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileDecode,
    ::testing::Values(
        DecodeCase{"minimal", "{\"type\":\"folder\"," ID "," SIZE "}", true},
        DecodeCase{"full",
                   "{\"type\":\"stash\"," ID "," SIZE ",\"position\":{\"x\":3,\"y\":4},\"tint\":\"red\"}",
                   true,
                   {3, 4},
                   TileColor::red},
        DecodeCase{"nulls", "{\"type\":\"script\"," ID "," SIZE ",\"position\":null,\"tint\":null}", true},
        DecodeCase{"lowerCaseId", "{\"type\":\"welcome\",\"id\":\"6a1f0c3e-93b4-4d6b-9e5a-2c7d8b1a0f44\"," SIZE "}",
                   true},
        DecodeCase{"unknownKey", "{\"type\":\"external\"," ID "," SIZE ",\"extra\":[1,2]}", true},
        DecodeCase{"wholeDouble", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":2.0,\"height\":1}}", true},
        DecodeCase{"pink", "{\"type\":\"folder\"," ID "," SIZE ",\"tint\":\"pink\"}", false},
        DecodeCase{"Red", "{\"type\":\"folder\"," ID "," SIZE ",\"tint\":\"Red\"}", false},
        DecodeCase{"Folder", "{\"type\":\"Folder\"," ID "," SIZE "}", false},
        DecodeCase{"noType", "{" ID "," SIZE "}", false},
        DecodeCase{"nullId", "{\"type\":\"folder\",\"id\":null," SIZE "}", false},
        DecodeCase{"bracedId", "{\"type\":\"folder\",\"id\":\"{6A1F0C3E-93B4-4D6B-9E5A-2C7D8B1A0F44}\"," SIZE "}",
                   false},
        DecodeCase{"noSize", "{\"type\":\"folder\"," ID "}", false},
        DecodeCase{"widthOnly", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":2}}", false},
        DecodeCase{"fraction", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":2.5,\"height\":1}}", false},
        DecodeCase{"textNumber", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":\"2\",\"height\":1}}", false},
        DecodeCase{"boolNumber", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":true,\"height\":1}}", false},
        DecodeCase{"huge", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":1e300,\"height\":1}}", false},
        DecodeCase{"beyondInt", "{\"type\":\"folder\"," ID ",\"size\":{\"width\":4294967296,\"height\":1}}", false},
        DecodeCase{"positionNotObject", "{\"type\":\"folder\"," ID "," SIZE ",\"position\":[0,0]}", false},
        DecodeCase{"positionXOnly", "{\"type\":\"folder\"," ID "," SIZE ",\"position\":{\"x\":1}}", false},
        DecodeCase{"tintNumber", "{\"type\":\"folder\"," ID "," SIZE ",\"tint\":3}", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TileCoding, EncodesAllFiveKeysAndReadsBackTheSameValue)
{
    // The input has a lower-case id and no position or tint, so the output shows the id raised to
    // upper case and both defaults written out.
    const auto tile = decodeText("{\"type\":\"welcome\",\"id\":\"6a1f0c3e-93b4-4d6b-9e5a-2c7d8b1a0f44\"," SIZE "}");
    ASSERT_TRUE(tile);
    const QJsonObject json = tile->toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order toJson
    // inserts them in.
    EXPECT_EQ(json.keys(), (QStringList{"id", "position", "size", "tint", "type"}));
    EXPECT_EQ(json.value("id").toString(), kId);
    EXPECT_EQ(json.value("tint").toString(), "clear");
    EXPECT_EQ(json.value("position").toObject(), (QJsonObject{{"x", 0}, {"y", 0}}));
    const auto again = Tile::fromJson(json);
    ASSERT_TRUE(again);
    // The == operator would compare only the ids and pass even if the size or tint were lost.
    EXPECT_TRUE(samePlacement(*tile, *again));
}

TEST(TileEquality, ComparesIdsOnly)
{
    const QUuid a = newUuid(), b = newUuid();
    const Tile one{TileType::folder, a, {2, 2}, {0, 0}, TileColor::clear};
    // Shares the id of the first tile and differs in everything else.
    const Tile moved{TileType::stash, a, {1, 1}, {3, 5}, TileColor::blue};
    const Tile other{TileType::folder, b, {2, 2}, {0, 0}, TileColor::clear};
    EXPECT_EQ(one, moved);
    EXPECT_FALSE(samePlacement(one, moved));
    EXPECT_NE(one, other);
    // List comparison uses the tile's own ==, so a list whose tiles were moved or recoloured still
    // equals the old one. Only a change of ids or of their order shows, which matters to code that
    // looks for changes this way.
    EXPECT_EQ((QList<Tile>{one, other}), (QList<Tile>{moved, other}));
    EXPECT_NE((QList<Tile>{one, other}), (QList<Tile>{other, one}));
}

TEST(TileRawValues, AreExactCaseNames)
{
    EXPECT_EQ(rawValue(TileType::stash), "stash");
    EXPECT_EQ(rawValue(TileColor::purple), "purple");
    EXPECT_EQ(tileTypeFromRaw("script"), TileType::script);
    // The stored word for this kind is "stash", although its record class is called ShelfTile.
    EXPECT_FALSE(tileTypeFromRaw("shelf"));
    EXPECT_FALSE(tileColorFromRaw("CLEAR"));
    EXPECT_EQ(TileSize(2, 3).description(), "TileSize(width: 2, height: 3)");
}

TEST(KindRecords, DecodeTheirRequiredKeysAndWriteNoRunTimeField)
{
    // The id is in lower case and "x" is an unknown key: both are accepted on reading, and neither
    // survives writing.
    const QJsonObject folder{{"tileId", kId}, {"id", kId.toLower()}, {"url", "file:///home/u/My%20Docs/"}, {"x", 1}};
    const auto record = readTileRecord<FolderTile>(folder);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->url().toLocalFile(), "/home/u/My Docs/");
    EXPECT_FALSE(record->isReachable());
    record->setIsReachable(true);
    // Reachability was set just before and is still absent, because it belongs to the running
    // program and starts as false after each reading.
    EXPECT_EQ(record->toJson(), (QJsonObject{{"tileId", kId}, {"id", kId}, {"url", "file:///home/u/My%20Docs/"}}));

    // A folder needs a usable url: missing, empty and malformed ones all refuse the record, as
    // does a bad tileId.
    EXPECT_FALSE(readTileRecord<FolderTile>(QJsonObject{{"tileId", kId}, {"id", kId}}));
    EXPECT_FALSE(readTileRecord<FolderTile>(QJsonObject{{"tileId", kId}, {"id", kId}, {"url", ""}}));
    EXPECT_FALSE(readTileRecord<FolderTile>(QJsonObject{{"tileId", kId}, {"id", kId}, {"url", "http://a b/%zz"}}));
    EXPECT_FALSE(readTileRecord<FolderTile>(QJsonObject{{"tileId", "nope"}, {"id", kId}, {"url", "file:///a/"}}));
    // A null path counts as missing, unlike the null position or tint of a tile.
    EXPECT_FALSE(readTileRecord<ScriptTile>(QJsonObject{{"tileId", kId}, {"id", kId}, {"path", QJsonValue()}}));
    EXPECT_FALSE(readTileRecord<ShelfTile>(QJsonObject{{"tileId", kId}}));
    EXPECT_FALSE(readTileRecord<ShelfTile>(QJsonValue(3)));

    // The stashedFiles value is not even of a list type, yet the record is accepted, because that
    // key is not read. Nor is it written after files were added, so the stash does not outlive the
    // record through its JSON.
    const auto shelf = readTileRecord<ShelfTile>(QJsonObject{{"tileId", kId}, {"id", kId}, {"stashedFiles", "x"}});
    ASSERT_TRUE(shelf);
    EXPECT_TRUE(shelf->stashedFiles().isEmpty());
    EXPECT_FALSE(shelf->urlsAddedTwice());
    shelf->appendStashedFiles({QUrl("file:///tmp/a")});
    EXPECT_EQ(shelf->toJson(), (QJsonObject{{"tileId", kId}, {"id", kId}}));
}

TEST(KindRecords, NotifyOnlyRealChanges)
{
    FolderTile folder(newUuid(), newUuid(), QUrl("file:///tmp/"));
    QSignalSpy reachable(&folder, &FolderTile::isReachableChanged);
    // False is the starting value, so this write is no change.
    folder.setIsReachable(false);
    EXPECT_EQ(reachable.count(), 0);
    folder.setIsReachable(true);
    folder.setIsReachable(true);
    EXPECT_EQ(reachable.count(), 1);

    QSignalSpy image(&folder, &FolderTile::imageChanged);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    folder.setImage(icon);
    // QIcon has no == operator, so the setter needs another way to recognise the same icon. An
    // empty icon set twice must count as unchanged as well.
    folder.setImage(icon);
    EXPECT_EQ(image.count(), 1);
    folder.setImage(QIcon());
    EXPECT_EQ(image.count(), 2);
    folder.setImage(QIcon());
    EXPECT_EQ(image.count(), 2);

    QSignalSpy flash(&folder, &FolderTile::flashSuccessChanged);
    // Each flip is a change and is signalled, even though two flips lead back to the starting
    // value. Listeners can take the signal itself as the cue.
    folder.setFlashSuccess(!folder.flashSuccess());
    folder.setFlashSuccess(!folder.flashSuccess());
    EXPECT_EQ(flash.count(), 2);

    ShelfTile shelf(newUuid(), newUuid());
    QSignalSpy files(&shelf, &ShelfTile::stashedFilesChanged);
    const QUrl a("file:///tmp/a"), b("file:///tmp/b");
    shelf.setStashedFiles({a, b});
    shelf.setStashedFiles({a, b});
    EXPECT_EQ(files.count(), 1);
    // The same files in another order count as a change.
    shelf.setStashedFiles({b, a});
    EXPECT_EQ(files.count(), 2);
    // These three calls each signal, taking the count from 2 to 5, although the empty append and
    // the second clear change nothing. Only setStashedFiles compares before it signals.
    shelf.appendStashedFiles({});
    shelf.clearStashedFiles();
    shelf.clearStashedFiles();
    EXPECT_EQ(files.count(), 5);

    ScriptTile script(newUuid(), newUuid(), QUrl("file:///tmp/s.sh"));
    QSignalSpy path(&script, &ScriptTile::pathChanged);
    // The path equals the one given to the constructor, so only the next line counts.
    script.setPath(QUrl("file:///tmp/s.sh"));
    script.setPath(QUrl("file:///tmp/t.sh"));
    EXPECT_EQ(path.count(), 1);
}

TEST(FolderTileDisplayName, IsTheLastPathComponent)
{
    // A trailing slash does not yield an empty name, and percent-encoding is resolved. The root
    // has no last component and falls back to "/".
    EXPECT_EQ(FolderTile(newUuid(), newUuid(), QUrl("file:///home/u/Docs/")).displayName(), "Docs");
    EXPECT_EQ(FolderTile(newUuid(), newUuid(), QUrl("file:///home/u/My%20Docs")).displayName(), "My Docs");
    EXPECT_EQ(FolderTile(newUuid(), newUuid(), QUrl("file:///")).displayName(), "/");
}

} // namespace
