/*
 * Turns identifiers into one upper-case spelling and strictly parses them back, so ids written in
 * either case compare equal.
 */
#include "Model/Uuid.h"

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    // Checked by hand because QUuid::fromString() answers malformed text with the nil id,
    // indistinguishable from a real nil.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Hyphens follow 8, 4, 4 and 4 digits: 8, 8+1+4 = 13, 18, 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return std::nullopt;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                     || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                     || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

QUuid newUuid()
{
    return QUuid::createUuid();
}
