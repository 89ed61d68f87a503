/*
 * Turns a key press into a panel command key. The hardware position decides when the event carries
 * a scan code, and Qt's key name stands in when it does not. Keys outside both tables become none.
 */
#include "Core/State/PanelKey.h"

#include <QKeyEvent>

namespace {

// XKB keycodes of the evdev keymap (Linux input code + 8).
PanelKey keyAtPosition(quint32 scanCode)
{
    // Linux numbers the E key 18, so it arrives here as 26. Position 38 yields a even on a French
    // layout, where that key types Q.
    switch (scanCode) {
    case 9:
        return PanelKey::escape;
    case 10:
        return PanelKey::digit1;
    case 11:
        return PanelKey::digit2;
    case 12:
        return PanelKey::digit3;
    case 13:
        return PanelKey::digit4;
    case 26:
        return PanelKey::e;
    case 38:
        return PanelKey::a;
    case 39:
        return PanelKey::s;
    case 40:
        return PanelKey::d;
    case 55:
        return PanelKey::v;
    case 111:
        return PanelKey::up;
    case 113:
        return PanelKey::left;
    case 114:
        return PanelKey::right;
    case 116:
        return PanelKey::down;
    default:
        return PanelKey::none;
    }
}

PanelKey keyByName(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
        return PanelKey::escape;
    case Qt::Key_1:
        return PanelKey::digit1;
    case Qt::Key_2:
        return PanelKey::digit2;
    case Qt::Key_3:
        return PanelKey::digit3;
    case Qt::Key_4:
        return PanelKey::digit4;
    case Qt::Key_E:
        return PanelKey::e;
    case Qt::Key_A:
        return PanelKey::a;
    case Qt::Key_S:
        return PanelKey::s;
    case Qt::Key_D:
        return PanelKey::d;
    case Qt::Key_V:
        return PanelKey::v;
    case Qt::Key_Up:
        return PanelKey::up;
    case Qt::Key_Left:
        return PanelKey::left;
    case Qt::Key_Right:
        return PanelKey::right;
    case Qt::Key_Down:
        return PanelKey::down;
    default:
        return PanelKey::none;
    }
}

} // namespace

PanelKey panelKeyFor(quint32 scanCode, int qtKey)
{
    // The name is no second try for an unmapped position: scan code 24 gives none even where that
    // key types A. Otherwise one command could sit on two keys.
    return scanCode != 0 ? keyAtPosition(scanCode) : keyByName(qtKey);
}

PanelKey panelKeyFor(const QKeyEvent& event)
{
    return panelKeyFor(event.nativeScanCode(), event.key());
}
