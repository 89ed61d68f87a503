#pragma once

#include "Model/Area.h"

#include <QObject>
#include <QPoint>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class ActionPanelWindow;
class ActivatingBackgroundView;
class AppState;
class DefaultsStore;
class QWidget;
class WindowFrameAutosave;

// Owns the action panel window for the life of the process: builds it around the content, keeps its frame under
// "ActionPanelWindowFrame", places it under the pointer or beside an edge tab and shows it without taking the focus.
class ActionPanelWindowController : public QObject {
    Q_OBJECT
public:
    using Content = std::function<QWidget*()>;

    ActionPanelWindowController(const Content& content, int width, int height, AppState* state, DefaultsStore& store);
    ActionPanelWindowController(const Content& content, int width, int height, AppState* state);
    ~ActionPanelWindowController() override;

    static inline const QString frameName = QStringLiteral("ActionPanelWindowFrame");

    ActionPanelWindow* window() const { return m_window.get(); }

    // The panel's content is made on first need: when the panel first shows, or when the launch asks for it once
    // the control panel is on screen (a panel of many tiles takes a while to make, and nobody sees it before a drag).
    void ensureContent();
    bool hasContent() const;
    ActivatingBackgroundView* visualEffect() const;
    WindowFrameAutosave* frameAutosave() const { return m_autosave; }

    // Places the panel by `anchor` (an edge tab's rectangle) and `area`, or centred on the pointer when there is no
    // area, and shows it in front without activating it.
    void show(const QRectF& anchor, std::optional<Area> area);
    void hide();
    void setOpaque(bool opaque);

    // The panel's top-left corner (screen coordinates, y down) for a panel of `size`: beside the left or right tab
    // with its top 10 above the tab's top, or centred on `pointer`.
    static QPointF topLeft(const QRectF& anchor, std::optional<Area> area, const QPointF& pointer, const QSizeF& size);

private:
    QPoint pointerPosition() const;

    void restoreFrameOrCentre();

    AppState* m_state;
    Content m_makeContent;
    std::unique_ptr<ActionPanelWindow> m_window;
    WindowFrameAutosave* m_autosave = nullptr;
};
