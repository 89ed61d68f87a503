#pragma once

#include "Features/Tiles/TileDropController.h"
#include "Features/Tiles/TileService.h"
#include "Views/Shared/FileDropView.h"

// The part of a tile that takes its input: file drags, which it hands to its drop controller, and, for kinds that
// take clicks, a left click that taps the service. Drags and clicks over the kind's content reach it, as the content
// is its child and takes no input of its own (a shelf's pile takes its own presses).
//
// The operation the service offers (Alt read live) decides what a drop does; the drop is accepted only when the
// service took the files. A press on a tile never moves the panel window. A left press on a tile that taps darkens
// it, and the release taps wherever it lands; other buttons never tap. A press that begins on a tile without taps
// (where no drag source takes it) and drags out of it and back in is handled like a drag leaving and entering: the
// tile darkens again on the way back in, and lightens when the drag leaves or the button is let go.
class TileDropView : public FileDropView {
    Q_OBJECT
public:
    explicit TileDropView(TileDropController* controller, QWidget* parent = nullptr);

    TileDropController* controller() const { return m_controller; }
    // Off in layout mode: drags and presses then pass on to the grid, and a press held now ends without a tap.
    void setTakesInput(bool on);
    bool takesInput() const { return acceptDrops(); }
    // The service a left click taps; none (the default) for a tile that takes no clicks.
    void setTapService(TileServicePtr service) { m_tapService = std::move(service); }
    bool takesTaps() const { return m_tapService != nullptr; }
    // Whether a left press that will tap is held.
    bool isPressed() const { return m_pressed; }

Q_SIGNALS:
    void pressedChanged(bool pressed);

protected:
    // For a subclass that builds its controller after this base.
    void setController(TileDropController* controller);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setPressed(bool pressed);

    TileDropController* m_controller;
    TileServicePtr m_tapService;
    bool m_pressed = false;
    // Whether the pointer is taken to be over the tile, for a press-and-drag.
    bool m_pointerInside = false;
    // Whether a press-and-drag re-entry made the tile show hovered.
    bool m_pressDragHover = false;
};
