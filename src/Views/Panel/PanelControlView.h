#pragma once

#include "Root/DataModel.h"
#include "Views/Panel/PanelToolbarView.h"
#include "Views/Panel/PanelViewEmpty.h"
#include "Views/Panel/TileGridHost.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class PanelViewToolbar;
class ToolbarSlot;
class QVBoxLayout;

// The content of the control panel: the compact toolbar, the tile grid of the set on screen (or the empty-panel view
// while the set has no tile) and, while the state says so, the full toolbar. Its least and greatest size follow the
// panel sizes of the application state (free to grow in layout mode), and it opens the settings when the
// open-settings notification arrives. The full toolbar slides in from the bottom edge and out through it, fading,
// while the panel is on screen.
class PanelControlView : public QWidget {
    Q_OBJECT
public:
    // What the panel's controls ask of the program; an empty member makes nothing happen outside the view (the pin
    // still shows its new state).
    struct Environment {
        std::function<void()> hidePanel;       // the compact toolbar's close: orders the control panel out
        std::function<void(bool)> setFloating; // the pin: keeps the panel above other windows, or lets it go
        std::function<void()> openSettings;    // the open-settings notification: opens the settings window
        // Makes the toolbar's More button with its menu; empty, or a null button, leaves the toolbar without one.
        std::function<QWidget*(QWidget* parent)> makeMoreMenu;
    };

    PanelControlView(AppState* state, Environment actions, TileGridFactory makeGrid = {}, QWidget* parent = nullptr);

    PanelToolbarView* toolbar() const { return m_toolbar; }
    // Where the full toolbar slides in and out.
    ToolbarSlot* toolbarSlot() const { return m_toolbarSlot; }
    // The grid while the set has tiles, else null.
    QWidget* grid() const { return m_grid; }
    // The empty-panel view while the set has no tile, else null.
    PanelViewEmpty* emptyView() const { return m_empty; }

    // The least and greatest size of the panel's content for these panel sizes.
    static QSize minimumFor(const QSizeF& minimumPanelSize, bool showToolbar);
    static QSize maximumFor(const QSizeF& panelSize, bool layoutMode, bool showToolbar);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshBody();
    void refreshToolbar();
    void refreshLimits();

    AppState* m_state;
    Environment m_env;
    TileGridFactory m_makeGrid;
    QVBoxLayout* m_column;
    PanelViewToolbar* m_compact;
    PanelToolbarView* m_toolbar;
    ToolbarSlot* m_toolbarSlot;
    QPointer<QWidget> m_grid;
    QPointer<PanelViewEmpty> m_empty;
};
