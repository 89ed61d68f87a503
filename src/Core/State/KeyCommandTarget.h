#pragma once

#include "Model/FocusDirection.h"

#include <QStringList>

class ControlPanelState;

// What the control panel's keys drive: the application state, seen through the operations the keys use
// (AppState implements it, mostly with its own operations of the same names; see AppState.h for what each does).
// GUI thread only.
class KeyCommandTarget {
public:
    virtual ~KeyCommandTarget() = default;

    virtual bool controlPanelIsKey() const = 0;
    virtual ControlPanelState* controlPanelState() const = 0;
    virtual void enterLayoutMode() = 0;
    virtual void leaveLayoutMode() = 0;
    virtual void hideControlPanel() = 0;

    virtual void loadSet(int set) = 0;
    virtual void previousSet() = 0;
    virtual void nextSet() = 0;
    virtual void moveFocus(FocusDirection direction) = 0;

    // Hands pasted files (the paths of existing local files, in clipboard order) to the tile with the keyboard
    // focus, whose kind does with them what it does with a paste; nothing without a focused tile on screen.
    virtual void pasteOnFocusedTile(const QStringList& paths) = 0;
};
