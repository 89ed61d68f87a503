/*
 * Turns tile extents and window sizes into cell counts for the control panel, and numbers into log
 * text. In layout mode a given window size goes through cellsIn(), which clamps it, and is then
 * raised to the tiles' extent.
 */
#include "Model/PanelGeometry.h"

#include <QLocale>

#include <cmath>

namespace PanelGeometry {

namespace {

// Whole cells that fit into a length of window, the fraction dropped toward zero.
int cellsIn(double length)
{
    // NaN and infinity stop here, since casting them to an integer is undefined.
    if (!std::isfinite(length) || length <= 0)
        return 0;
    // Capping the length first keeps the cast in range; a length of 184 gives 184 / 44 = 4 cells.
    return clampedCells(static_cast<qint64>(std::min(length, double(maxGridCells + 1) * cellPitch)) / cellPitch);
}

} // namespace

ControlPanelGrid controlPanelGrid(TileGridSize extent, bool layoutMode, TileGridSize current,
                                  std::optional<QSizeF> windowSize)
{
    if (!layoutMode) {
        const TileGridSize required{std::max(extent.width, normalMinimum.width),
                                    std::max(extent.height, normalMinimum.height)};
        return {required, required};
    }
    const TileGridSize required{std::max(extent.width, layoutModeMinimum.width),
                                std::max(extent.height, layoutModeMinimum.height)};
    if (!windowSize)
        return {required, {std::max(current.width, required.width), std::max(current.height, required.height)}};
    // The 4 by 4 minimum shapes only `required` here, so a small window may give a smaller grid.
    return {required,
            {std::max(extent.width, cellsIn(windowSize->width())),
             std::max(extent.height, cellsIn(windowSize->height() - controlPanelChromeHeight))}};
}

QString pointsText(double value)
{
    // Below 1e15 a whole double fits qint64 exactly, so 184 prints as "184.0".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace PanelGeometry
