/*
 * Maps the two appearances to fixed texts and back and builds the JSON codec on that pair, whose
 * spellings must stay the same in both directions.
 */
#include "GlintrowKit/Appearance.h"

QString appearanceText(Appearance appearance)
{
    return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

std::optional<Appearance> appearanceFromText(const QString& text)
{
    if (text == QLatin1String("light"))
        return Appearance::light;
    if (text == QLatin1String("dark"))
        return Appearance::dark;
    return std::nullopt;
}

namespace glintrow::coding {

QJsonValue encodeAppearance(Appearance appearance)
{
    return appearanceText(appearance);
}

GlintrowResult<Appearance> decodeAppearance(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(text, readString(value, path));
    const auto appearance = appearanceFromText(text);
    // Case counts, so the string "Dark" ends up here as DataCorrupted; a value that is not a
    // string has already failed in readString.
    if (!appearance)
        return dataCorrupted(path,
                             QStringLiteral("Cannot initialize Appearance from invalid String value %1").arg(text));
    return *appearance;
}

} // namespace glintrow::coding
