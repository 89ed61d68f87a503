#pragma once

#include <QtGlobal>

class QKeyEvent;

// The keys the control panel answers, named by their place on a US keyboard: a key is recognised by its position,
// whatever letter the active layout puts there.
enum class PanelKey { none, escape, e, s, a, d, digit1, digit2, digit3, digit4, left, right, up, down, v };

// The key at an X keyboard position (XKB keycode). `qtKey` is looked at only when `scanCode` is 0, as for events
// that carry no position (synthesised events, platforms without X keycodes).
PanelKey panelKeyFor(quint32 scanCode, int qtKey);
PanelKey panelKeyFor(const QKeyEvent& event);
