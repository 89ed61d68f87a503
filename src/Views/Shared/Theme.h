#pragma once

#include <QPalette>
#include <QRgb>

// The program's fixed colours, the one place they are written: the base, the named colours every look shares, and
// the two looks of their own, light and dark, one row per palette role with both colours side by side. What a colour
// stands for (a tile tint, a text level, how far a view fades it) is in Palette.h.
namespace Theme {

// The named colours of the base (the desktop's light-appearance values).
enum class SystemColor { red, orange, yellow, green, blue, purple, pink, graphite, white };
QRgb systemRgb(SystemColor name);

enum class Look { light, dark };

// The palette of a look: each role in the look's colour, the texts of disabled controls in the look's disabled text.
QPalette palette(Look look);
// The palette of a look for check boxes: the look's, with a box that stands out from the window (the box is filled
// with the base, and Fusion draws its edge in the window colour darkened, which on a dark window is lost).
QPalette checkBoxPalette(Look look);

} // namespace Theme

using Theme::SystemColor;
