#pragma once

#include "Model/TileGridSize.h"

#include <QObject>

#include <functional>

// The action panel's view state: open under the pointer or over an edge tab, and the cells its grid shows.
// Lives on the GUI thread; same notification rules as ControlPanelState.
class ActionPanelState : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit ActionPanelState(QObject* parent = nullptr);

    bool panelWindowVisible() const { return m_panelWindowVisible; }
    void setPanelWindowVisible(bool visible);
    bool panelWindowVisibleOverTab() const { return m_panelWindowVisibleOverTab; }
    void setPanelWindowVisibleOverTab(bool visible);

    const Action& onExitCommand() const { return m_onExitCommand; }
    void setOnExitCommand(Action action);
    const Action& panelWindowWillClose() const { return m_panelWindowWillClose; }
    void setPanelWindowWillClose(Action action);

    TileGridSize gridSize() const { return m_gridSize; }
    void setGridSize(TileGridSize size);

Q_SIGNALS:
    void panelWindowVisibleChanged();
    void panelWindowVisibleOverTabChanged();
    void onExitCommandChanged();
    void panelWindowWillCloseChanged();
    void gridSizeChanged();

private:
    bool m_panelWindowVisible = false;
    bool m_panelWindowVisibleOverTab = false;
    Action m_onExitCommand;
    Action m_panelWindowWillClose;
    TileGridSize m_gridSize{4, 0};
};
