#pragma once

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// Strict readers of JSON values from outside: a whole number must be a finite number without fraction inside the
// 64-bit range; booleans and strings never pass as numbers.
namespace glintrow::json {

inline std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // 2^63 is the first double outside the signed range.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

inline std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace glintrow::json
