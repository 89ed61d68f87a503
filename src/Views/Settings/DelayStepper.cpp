/*
 * Moves a delay by one tenth, counting in whole tenths, and formats delays for display.
 */
#include "Views/Settings/DelayStepper.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace DelayStepper {

double step(double value, int direction)
{
    // From 1.5 upwards, 15 + 1 = 16 is clamped to 15 again. A direction of 0 counts as down.
    const long tenths = std::lround(value * 10.0) + (direction > 0 ? 1 : -1);
    const long low = std::lround(minimum * 10.0);
    const long high = std::lround(maximum * 10.0);
    return static_cast<double>(std::clamp(tenths, low, high)) / 10.0;
}

QString label(double value)
{
    return QLocale().toString(value) + QStringLiteral(" s");
}

} // namespace DelayStepper
