/*
 * Turns a tile tint into a fixed colour with a plain switch that keeps no state.
 */
#include "Views/Shared/TileColors.h"

QColor tileTintColor(TileColor tint)
{
    switch (tint) {
    case TileColor::red:
        return QColor(255, 59, 48);
    case TileColor::orange:
        return QColor(255, 149, 0);
    case TileColor::yellow:
        return QColor(255, 204, 0);
    case TileColor::green:
        return QColor(40, 205, 65);
    case TileColor::blue:
        return QColor(0, 122, 255);
    case TileColor::purple:
        return QColor(175, 82, 222);
    case TileColor::clear:
        // Falls through to the invalid colour below, which callers can detect with isValid().
        break;
    }
    return QColor();
}
