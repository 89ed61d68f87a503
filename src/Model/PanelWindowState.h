#pragma once

#include "Model/TileGridSize.h"

#include <QObject>

#include <functional>

// The window fields both panels' view states have: whether the panel's window is shown, what its owner runs when the
// panel is left or its window closes, and the cells its grid shows. Lives on the GUI thread.
//
// panelWindowVisible emits its signal when a different value is written; grid sizes and closures have no equality,
// so each write of those emits.
class PanelWindowState : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit PanelWindowState(QObject* parent = nullptr) : QObject(parent) {}

    bool panelWindowVisible() const { return m_panelWindowVisible; }
    void setPanelWindowVisible(bool visible);

    const Action& onExitCommand() const { return m_onExitCommand; }
    void setOnExitCommand(Action action);
    const Action& panelWindowWillClose() const { return m_panelWindowWillClose; }
    void setPanelWindowWillClose(Action action);

    TileGridSize gridSize() const { return m_gridSize; }
    void setGridSize(TileGridSize size);

Q_SIGNALS:
    void panelWindowVisibleChanged();
    void onExitCommandChanged();
    void panelWindowWillCloseChanged();
    void gridSizeChanged();

private:
    bool m_panelWindowVisible = false;
    Action m_onExitCommand;
    Action m_panelWindowWillClose;
    TileGridSize m_gridSize{4, 0};
};
