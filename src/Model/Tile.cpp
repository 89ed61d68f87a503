/*
 * Converts tiles to and from their stored JSON form. Reading goes through the storedjson helpers,
 * which answer nothing for a value of the wrong type or range, and Tile::fromJson() turns the
 * first such answer into an error text and gives up the whole tile. Writing uses the same name
 * tables as reading, so kinds and colours survive a round trip.
 */
#include "Model/Tile.h"

#include "GlintrowKit/JsonRead.h"
#include "Model/Uuid.h"

#include <array>
#include <limits>

namespace {

// A kind's stored name. The switch names every case, so a kind added to TileType without its name does not build;
// the cases run from 0 up, and the first number that is no case answers null.
constexpr const char* typeName(TileType type)
{
    switch (type) {
    case TileType::folder:
        return "folder";
    case TileType::welcome:
        return "welcome";
    case TileType::external:
        return "external";
    case TileType::stash:
        return "stash";
    case TileType::script:
        return "script";
    }
    // This null also ends the loop in tileTypeFromRaw(), so the cases must stay contiguous: a gap
    // would hide every kind after it.
    return nullptr;
}
// Indexed by the numeric value of TileColor, so the order here must follow the enum's; a swap
// would change the colour of tiles already stored.
constexpr std::array<const char*, 7> kColorNames{"red", "orange", "yellow", "green", "blue", "purple", "clear"};

void fail(QString* error, const QString& text)
{
    // Callers may pass null when they need no reason.
    if (error)
        *error = text;
}

} // namespace

QString rawValue(TileType type)
{
    return QString::fromLatin1(typeName(type));
}

QString rawValue(TileColor color)
{
    // at() throws for a colour value beyond the table instead of reading past its end.
    return QString::fromLatin1(kColorNames.at(static_cast<size_t>(color)));
}

std::optional<TileType> tileTypeFromRaw(const QString& raw)
{
    // The match is exact and case-sensitive: "stash" is found, "Stash" runs on to the null name
    // and gives nothing.
    for (int i = 0; const char* name = typeName(static_cast<TileType>(i)); ++i)
        if (raw == QLatin1String(name))
            return static_cast<TileType>(i);
    return std::nullopt;
}

std::optional<TileColor> tileColorFromRaw(const QString& raw)
{
    for (size_t i = 0; i < kColorNames.size(); ++i)
        if (raw == QLatin1String(kColorNames[i]))
            return static_cast<TileColor>(i);
    return std::nullopt;
}

QString TileSize::description() const
{
    return QStringLiteral("TileSize(width: %1, height: %2)").arg(width).arg(height);
}

namespace storedjson {

std::optional<int> integer(const QJsonValue& value)
{
    const auto whole = glintrow::json::wholeNumber(value);
    // The range is checked before narrowing, so 2147483648 is refused rather than wrapped to a
    // negative int.
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*whole);
}

std::optional<QString> text(const QJsonValue& value)
{
    // Numbers and booleans are refused here, because toString() would turn them into an empty
    // string without any sign of failure.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QUuid> uuid(const QJsonValue& value)
{
    const auto t = text(value);
    return t ? parseUuid(*t) : std::nullopt;
}

std::optional<QUrl> url(const QJsonValue& value)
{
    const auto t = text(value);
    if (!t || t->isEmpty())
        return std::nullopt;
    // Strict mode makes malformed text, such as a stray percent sign, an invalid URL; the default
    // tolerant mode would repair it into a different one.
    const QUrl u(*t, QUrl::StrictMode);
    if (!u.isValid())
        return std::nullopt;
    return u;
}

} // namespace storedjson

QJsonObject Tile::toJson() const
{
    // Position and tint are written even when they hold their defaults, although reading accepts a
    // tile without them.
    return QJsonObject{
        {QStringLiteral("type"), rawValue(type)},
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("size"),
         QJsonObject{{QStringLiteral("width"), size.width}, {QStringLiteral("height"), size.height}}},
        {QStringLiteral("position"), QJsonObject{{QStringLiteral("x"), position.x}, {QStringLiteral("y"), position.y}}},
        {QStringLiteral("tint"), rawValue(tint)},
    };
}

std::optional<Tile> Tile::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("a tile is not an object"));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    // Filled field by field and returned only at the end, so a caller never gets a half-read tile.
    // On success `error` is left untouched.
    Tile tile;

    const auto typeText = storedjson::text(o.value(QStringLiteral("type")));
    const auto type = typeText ? tileTypeFromRaw(*typeText) : std::nullopt;
    if (!type) {
        fail(error, QStringLiteral("a tile's \"type\" is missing or no tile type"));
        return std::nullopt;
    }
    tile.type = *type;

    const auto id = storedjson::uuid(o.value(QStringLiteral("id")));
    if (!id) {
        fail(error, QStringLiteral("a tile's \"id\" is missing or no UUID"));
        return std::nullopt;
    }
    tile.id = *id;

    const QJsonValue size = o.value(QStringLiteral("size"));
    // toObject() gives an empty object for anything else, so these lookups are harmless before the
    // isObject() test below. Only the int range is checked, so negative or huge sizes pass;
    // PanelGeometry clamps the counts it makes from them.
    const auto width = storedjson::integer(size.toObject().value(QStringLiteral("width")));
    const auto height = storedjson::integer(size.toObject().value(QStringLiteral("height")));
    if (!size.isObject() || !width || !height) {
        fail(error, QStringLiteral("a tile's \"size\" is missing or not two integers"));
        return std::nullopt;
    }
    tile.size = {*width, *height};

    const QJsonValue position = o.value(QStringLiteral("position"));
    // An absent or null position keeps the value a new Tile starts with, but one that is present
    // and malformed fails the tile.
    if (!position.isUndefined() && !position.isNull()) {
        const auto x = storedjson::integer(position.toObject().value(QStringLiteral("x")));
        const auto y = storedjson::integer(position.toObject().value(QStringLiteral("y")));
        if (!position.isObject() || !x || !y) {
            fail(error, QStringLiteral("a tile's \"position\" is not two integers"));
            return std::nullopt;
        }
        tile.position = {*x, *y};
    }

    const QJsonValue tint = o.value(QStringLiteral("tint"));
    // Same rule as for position: an unknown colour name is an error, not a fallback to the default
    // tint.
    if (!tint.isUndefined() && !tint.isNull()) {
        const auto tintText = storedjson::text(tint);
        const auto color = tintText ? tileColorFromRaw(*tintText) : std::nullopt;
        if (!color) {
            fail(error, QStringLiteral("a tile's \"tint\" is no tile colour"));
            return std::nullopt;
        }
        tile.tint = *color;
    }
    return tile;
}

bool samePlacement(const Tile& a, const Tile& b)
{
    // Compares the five fields that toJson() writes, so two tiles that match here have the same
    // stored form.
    return a.type == b.type && a.id == b.id && a.size == b.size && a.position == b.position && a.tint == b.tint;
}
