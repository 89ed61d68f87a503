#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/TimeSource.h"
#include "Features/Tiles/TileDropView.h"
#include "Features/Tiles/TileService.h"
#include "Model/Tile.h"
#include "Model/ViewContext.h"

#include <QPointer>

#include <functional>

class QVariantAnimation;
class TileDropController;
class TileFrameState;
class TileFrameOverlay;

// The common frame of every tile: sizes nothing itself (the grid gives it the tile's drawn extent), paints the
// layout-mode background, the tinted rounded shape with its border (dashed while a file drag runs), and over the
// kind's content (its one child that draws) the hover line, the keyboard-focus ring and the debug label. Outside
// layout mode it takes file drops and, for kinds that take clicks, taps; in layout mode it takes neither, so presses
// and drags reach the grid.
//
// A panel shows every tile at once, and each widget costs its show and paint on every show of the panel: the frame
// is the tile's input layer itself, and its overlay is shown only while it draws.
class TileTemplateView : public TileDropView {
    Q_OBJECT
public:
    // What a tile kind tells the common frame about its tile: whether a drop reaches the service, whether a click
    // taps it.
    struct Options {
        bool allowDrop = true;
        bool allowTap = false;
    };
    // The frame's callbacks, and the world around it.
    struct Environment {
        // Asked at each drag entry and update: whether hovering a drag opens the service's menu after the delay.
        std::function<bool()> allowHoverExpand;
        // The time of the hover delay and the source of the keyboard modifiers; the real ones unless a test sets
        // them.
        TimeSource* time = &steadyTime();
        ModifierReader modifiers;
    };

    // `frameState` is what the frame draws by besides its tile (layout mode, dragging, focus, debug visuals); with
    // none it draws as outside layout mode, with no drag, focus or debug label.
    TileTemplateView(const Tile& tile, const TileFrameState* frameState, ViewContext context, TileServicePtr service,
                     Options options, Environment env, QWidget* content, QWidget* parent = nullptr);
    ~TileTemplateView() override;

    const Tile& tile() const { return m_tile; }
    QWidget* content() const { return m_content; }
    TileDropController* dropController() const { return controller(); }

    bool hovered() const { return m_hovered || isPressed(); }
    bool isHoverExpandActivating() const;
    // The hover line's width now, from 0 to the tile's width over the hover delay.
    double hoverLineWidth() const;
    bool showsFocusRing() const;
    bool showsDebugLabel() const;
    bool layoutMode() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayoutMode();
    void placeLayers();
    void startHoverLine(bool activating);
    void syncOverlay();

    Tile m_tile;
    QPointer<const TileFrameState> m_frameState;
    ViewContext m_context;
    TileServicePtr m_service;
    Options m_options;
    Environment m_env;
    QPointer<QWidget> m_content;
    TileFrameOverlay* m_overlay = nullptr;
    QVariantAnimation* m_hoverLine = nullptr;
    bool m_hovered = false;

    friend class TileFrameOverlay;
};
