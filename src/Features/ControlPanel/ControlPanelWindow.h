#pragma once

#include <QWidget>

// The control panel: the floating window that holds the tiles.
class ControlPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanelWindow(QWidget* parent = nullptr);

    // Shows the panel in front, activated.
    void present();
};
