#pragma once

#include "Model/Area.h"
#include "Model/SettingEnums.h"

#include <QRect>

// Where an edge tab sits and how large it is.
namespace TabGeometry {

// The distance of a top or bottom tab from the screen's top or bottom edge.
inline constexpr int edgeDistance = 160;

// 40, 120 or 300 points high.
int height(SettingTabSize size);
// 4 + 2 × n points wide for widthN.
int width(SettingTabWidth width);

// The tab's frame on the screen `screen` (y down): at the left or right edge; top and none 160 below the top,
// centre in the middle, bottom 160 above the bottom. A closed tab (none) is placed like a top one.
QRect frame(const QRect& screen, Area area, SettingPosition position, int width, int height);

} // namespace TabGeometry
