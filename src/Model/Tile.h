#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// A tile's kind, stored by its case name (given beside rawValue(), which will not build without it). A stash tile is
// a shelf. The cases keep the default numbering, 0 up without gaps.
enum class TileType { folder, welcome, external, stash, script };
// A tile's tint, stored by its case name; clear is the default.
enum class TileColor { red, orange, yellow, green, blue, purple, clear };

QString rawValue(TileType type);
QString rawValue(TileColor color);
// Exact, case-sensitive raw values only ("Folder" and "Red" are no values).
std::optional<TileType> tileTypeFromRaw(const QString& raw);
std::optional<TileColor> tileColorFromRaw(const QString& raw);

// How many grid cells a tile covers across and down.
struct TileSize {
    int width = 0;
    int height = 0;
    bool operator==(const TileSize&) const = default;
    // The size's default text description: "TileSize(width: 2, height: 2)".
    QString description() const;
};

// The cell of a tile's top-left corner, counted from 0 at the grid's top-left cell, rows growing downward.
struct TilePosition {
    int x = 0;
    int y = 0;
    bool operator==(const TilePosition&) const = default;
};

// The placement of one tile in a set. Two tiles are equal when their ids are equal (see samePlacement()).
struct Tile {
    TileType type = TileType::folder;
    QUuid id;
    TileSize size;
    TilePosition position;
    TileColor tint = TileColor::clear;

    bool operator==(const Tile& other) const { return id == other.id; }

    // The JSON object with all five keys.
    QJsonObject toJson() const;
    // Reads one tile object; nullopt (with `error`) for anything the stored form does not allow.
    static std::optional<Tile> fromJson(const QJsonValue& value, QString* error = nullptr);
};

// Whole-value comparison, for callers that care about more than identity.
bool samePlacement(const Tile& a, const Tile& b);

// Strict JSON readers shared by the stored forms: a whole number inside int's range (no fractions, bools or text);
// text; identifier text in the 8-4-4-4-12 form; URL text (the absolute, percent-encoded string), read back only when
// it is non-empty and strictly valid.
namespace storedjson {
std::optional<int> integer(const QJsonValue& value);
std::optional<QString> text(const QJsonValue& value);
std::optional<QUuid> uuid(const QJsonValue& value);
std::optional<QUrl> url(const QJsonValue& value);
} // namespace storedjson

Q_DECLARE_METATYPE(Tile)
