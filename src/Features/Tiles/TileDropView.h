#pragma once

#include "Features/Tiles/TileDropController.h"
#include "Views/Shared/FileDropView.h"

// The transparent layer of a tile that takes file drags and hands them to its drop controller; the kind's content
// and the tap layer are its children, so drags over them reach it too. The operation the service offers (Alt read
// live) decides what the drop does; the drop is accepted only when the service took the files. A press on a tile
// never moves the panel window. A press that begins on the tile (where no tap layer or drag source takes it) and
// drags out of it and back in is handled like a drag leaving and entering: the tile darkens again on the way back in,
// and lightens when the drag leaves or the button is let go.
class TileDropView : public FileDropView {
    Q_OBJECT
public:
    TileDropView(TileDropController* controller, QWidget* parent = nullptr);

    TileDropController* controller() const { return m_controller; }
    // Off in layout mode: drags and presses then pass on to the grid.
    void setTakesInput(bool on);
    bool takesInput() const { return acceptDrops(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TileDropController* m_controller;
    // Whether the pointer is taken to be over the tile, for a press-and-drag.
    bool m_pointerInside = false;
    // Whether a press-and-drag re-entry made the tile show hovered.
    bool m_pressDragHover = false;
};

// The layer of a tile that turns a left click into the service's tap: the press darkens the tile, the release
// taps wherever it lands. Other buttons never tap.
class TileTapView : public QWidget {
    Q_OBJECT
public:
    TileTapView(TileServicePtr service, QWidget* parent = nullptr);

Q_SIGNALS:
    void pressedChanged(bool pressed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TileServicePtr m_service;
    bool m_pressed = false;
};
