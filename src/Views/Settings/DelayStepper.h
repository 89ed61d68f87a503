#pragma once

#include <QString>

// The subfolder menu delay's stepper: 0.2 to 1.5 seconds in tenths. Values are kept rounded to tenths, so that
// repeated steps never drift (0.2 + 0.1 is not 0.3 in binary) and the bounds compare exactly.
namespace DelayStepper {

inline constexpr double minimum = 0.2;
inline constexpr double maximum = 1.5;

// The value one step up (+1) or down (-1) from `value`, kept within the bounds.
double step(double value, int direction);
// "1 s", "0.9 s": the locale's default number form and " s".
QString label(double value);

} // namespace DelayStepper
