#pragma once

#include <QJsonValue>

#include <array>
#include <optional>

// The side of an edge tab, stored as its whole-number raw value.
enum class Area { left = 0, right = 1 };

inline constexpr std::array<Area, 2> allAreas{Area::left, Area::right};

// The side an edge tab's views see when they are given none.
inline constexpr Area defaultArea = Area::left;

inline constexpr int rawValue(Area area)
{
    return static_cast<int>(area);
}

// The Area of a raw value; nothing for any number but 0 and 1.
inline constexpr std::optional<Area> areaFromRaw(long long raw)
{
    switch (raw) {
    case 0:
        return Area::left;
    case 1:
        return Area::right;
    default:
        return std::nullopt;
    }
}

// JSON form: the raw whole number.
inline QJsonValue toJson(Area area)
{
    return QJsonValue(rawValue(area));
}

inline std::optional<Area> areaFromJson(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != static_cast<double>(static_cast<long long>(d)))
        return std::nullopt;
    return areaFromRaw(static_cast<long long>(d));
}
