/*
 * Works out tab sizes and frames by plain arithmetic on the settings and a screen rectangle.
 */
#include "Views/Tabs/TabGeometry.h"

#include <cmath>

namespace TabGeometry {

int height(SettingTabSize size)
{
    switch (size) {
    case SettingTabSize::small:
        return 40;
    case SettingTabSize::medium:
        return 120;
    case SettingTabSize::large:
        return 300;
    }
    // Reached only by a value outside the enum.
    return 40;
}

int width(SettingTabWidth width)
{
    return 4 + 2 * rawValue(width);
}

QRect frame(const QRect& screen, Area area, SettingPosition position, int width, int height)
{
    int y = screen.y() + edgeDistance;
    // On a screen 1080 high at y 0, a tab 120 high starts at 480 in the centre and at 800 for
    // bottom.
    if (position == SettingPosition::center)
        y = screen.y() + static_cast<int>(std::lround(screen.height() * 0.5 - 0.5 * height));
    else if (position == SettingPosition::bottom)
        y = screen.y() + screen.height() - edgeDistance - height;
    const int x = area == Area::right ? screen.x() + screen.width() - width : screen.x();
    return QRect(x, y, width, height);
}

} // namespace TabGeometry
