#pragma once

#include <QEasingCurve>

// The one animation the panels use where a view comes, goes or fades without a timing of its own: the empty panel's
// drop outline, the full toolbar sliding in and out. An ease-in-out over a third of a second.
namespace DefaultAnimation {

inline constexpr int durationMs = 350;

// Slow at both ends, the cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve curve();

} // namespace DefaultAnimation
