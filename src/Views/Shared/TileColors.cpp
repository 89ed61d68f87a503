#include "Views/Shared/TileColors.h"

QColor tileTintColor(TileColor tint)
{
    switch (tint) {
    case TileColor::red:
        return QColor(0xe5, 0x3e, 0x3e);
    case TileColor::orange:
        return QColor(0xf0, 0x8c, 0x1a);
    case TileColor::yellow:
        return QColor(0xf2, 0xc4, 0x1b);
    case TileColor::green:
        return QColor(0x3a, 0xb5, 0x4a);
    case TileColor::blue:
        return QColor(0x2f, 0x7c, 0xf6);
    case TileColor::purple:
        return QColor(0x9b, 0x59, 0xd6);
    case TileColor::clear:
        break;
    }
    return QColor();
}
