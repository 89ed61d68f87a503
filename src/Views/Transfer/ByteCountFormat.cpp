/*
 * Picks the power of 1000 that fits the count, scales the count down to it and rounds before the
 * locale formats the number.
 */
#include "Views/Transfer/ByteCountFormat.h"

#include <QLocale>
#include <QStringList>

#include <cfenv>
#include <cmath>

QString formatByteCount(qint64 count)
{
    static const QStringList units = {QStringLiteral("bytes"), QStringLiteral("KB"), QStringLiteral("MB"),
                                      QStringLiteral("GB"),    QStringLiteral("TB"), QStringLiteral("PB"),
                                      QStringLiteral("EB"),    QStringLiteral("ZB"), QStringLiteral("YB")};
    if (count < 1)
        return QStringLiteral("0 bytes");
    const double x = static_cast<double>(count);
    // The power is taken before rounding: 999,999 bytes are "1,000 KB".
    const int p = static_cast<int>(std::floor(std::log(x) / 6.907755278982137));
    // For 1,500,000,000 bytes p is 3 and the value 1.5. A qint64 ends near 9.2 EB, so p stays
    // within the unit list.
    const double value = x / std::pow(1000.0, p);
    const int maxDecimals = p >= 3 ? 1 : 0;
    const double scale = maxDecimals ? 10.0 : 1.0;
    // Half to even, as a decimal number formatter rounds.
    const int savedMode = std::fegetround();
    // nearbyint() follows the thread's current rounding mode, so the mode is set for this one call
    // and then put back.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value * scale);
    std::fesetround(savedMode);
    // In tenths, 2 GB is 20 and divides evenly, giving "2 GB"; 1.5 GB is 15 and keeps its decimal.
    const bool whole = std::fmod(rounded, scale) == 0.0;
    const QString text = QLocale().toString(rounded / scale, 'f', whole ? 0 : maxDecimals);
    return (text.isEmpty() ? QStringLiteral("Unknown") : text) + QLatin1Char(' ') + units.value(p);
}
