#pragma once

#include "Features/Tiles/TileDropController.h"

#include <QWidget>

// The transparent layer of a tile that takes file drags and hands them to its drop controller; the kind's content
// and the tap layer are its children, so drags over them reach it too. Answers the operation the service offers;
// accepts a drop only when the service took the files, and then reports it to the source as a copy: a source that
// is told "move" may delete its files while the transfer still reads them, and the transfer removes moved sources
// itself once they are safely copied; the same answer is given while the drag moves over the tile, since a Qt source
// takes the last one as the result. The operation the service offers (Alt read live) still decides what the drop
// does. A press on a tile never moves the panel window.
class TileDropView : public QWidget {
    Q_OBJECT
public:
    TileDropView(TileDropController* controller, QWidget* parent = nullptr);

    TileDropController* controller() const { return m_controller; }
    // Off in layout mode: drags and presses then pass on to the grid.
    void setTakesInput(bool on);
    bool takesInput() const { return acceptDrops(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static void answer(QDragMoveEvent* event, DragOperation operation);

    TileDropController* m_controller;
    bool m_inside = false;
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
