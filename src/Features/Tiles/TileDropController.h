#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/FileDropDecisions.h"
#include "Core/Interaction/HoverClock.h"
#include "Features/Tiles/TileService.h"
#include "Model/DragOperation.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

// Where a tile's subfolder menu opens: the tile's drop area in the coordinates of the window that shows it.
struct TileMenuAnchor {
    QRect bounds;
    QPointer<QWidget> window;
};

// The decisions of a tile's drop target, kept apart from the widget so that they run with a hand-driven clock:
// the operation offered (asked of the service with Alt as held at each update), the hover clock that opens the
// service's menu once per entry when the delay has passed, and the drop, accepted only when the service took it.
class TileDropController : public QObject, public FileDropDecisions {
    Q_OBJECT
public:
    // Whether a drop reaches the service at all.
    struct Options {
        bool allowDrop = true;
    };
    struct Environment {
        // Asked at every entry, update and exit: whether the hover clock runs for this tile. Empty: it never does,
        // and a hovering drag opens nothing.
        std::function<bool()> allowHoverExpand;
        // The hover delay in seconds, read at every update. Empty: one second.
        std::function<double()> hoverDelay;
        TimeSource* time = &steadyTime();
        // The keyboard modifiers of a drag. Empty: the keyboard's own (liveKeyboardModifiers).
        ModifierReader modifiers;
    };

    TileDropController(TileServicePtr service, Options options, Environment env, QObject* parent = nullptr);

    // Where the menu would open now; nothing while the tile is not in a window (the clock then keeps running).
    void setMenuAnchor(std::function<std::optional<TileMenuAnchor>()> anchor) { m_anchor = std::move(anchor); }

    // A drag entered: the tile shows hovered, the hover clock starts when allowed. Answers the operation to offer.
    DragOperation dragEntered(bool moveAllowed) override;
    // A drag update (an event, or a rest tick while the pointer rests). Opens the menu once the delay has passed.
    DragOperation dragUpdated(bool moveAllowed) override;
    // The drag left.
    void dragExited() override;
    // The drop: hands the payload to the service when drops are allowed. Answers whether the service took it.
    bool dropped(const DragOffer& drag) override;

    bool hovered() const { return m_hovered; }
    bool isHoverExpandActivating() const { return m_activating; }
    const HoverClock& hoverClock() const { return m_clock; }
    const TileServicePtr& service() const { return m_service; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);
    void hoverExpandActivatingChanged(bool activating);

private:
    void setHovered(bool on);
    void setActivating(bool on);
    bool hoverExpandAllowed() const { return m_env.allowHoverExpand && m_env.allowHoverExpand(); }
    DragOperation currentOperation() const;

    TileServicePtr m_service;
    Options m_options;
    Environment m_env;
    HoverClock m_clock;
    std::function<std::optional<TileMenuAnchor>()> m_anchor;
    bool m_hovered = false;
    bool m_activating = false;
    // What the drag's last event said; the rest ticks go by it.
    bool m_moveAllowed = true;
};
