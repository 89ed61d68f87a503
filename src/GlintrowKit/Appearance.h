#pragma once

#include "GlintrowKit/Coding.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// The appearance the viewer asks the application to take, carried as its text.
enum class Appearance { light, dark };

QString appearanceText(Appearance appearance);
// "light" or "dark"; any other text gives none.
std::optional<Appearance> appearanceFromText(const QString& text);

inline size_t qHash(Appearance appearance, size_t seed = 0)
{
    return ::qHash(static_cast<int>(appearance), seed);
}

namespace glintrow::coding {
QJsonValue encodeAppearance(Appearance appearance);
GlintrowResult<Appearance> decodeAppearance(const QJsonValue& value, const Path& path);
} // namespace glintrow::coding
