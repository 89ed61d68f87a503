#pragma once

#include "Legacy/DirectoryPanelEnvironment.h"
#include "Model/FolderTile.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class DirectoryPanel;

// The earlier generation's panel window: a floating frameless window that tells its controller when it closes or is
// resized, and owns the first directory panel of a cascade opened from a view inside it. The cascade closes when the
// window stops being the active one.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow(DirectoryPanelEnvironment env, Qt::WindowFlags flags, QWidget* parent = nullptr);
    ~PanelWindow() override;

    // Opens the first directory panel for `url` beside `anchor` (screen coordinates) and activates this window;
    // `onClose` runs when that panel closes. Asking again for the folder already open keeps its cascade (and its
    // closure); asking for another folder closes the open cascade first.
    void openSubPanel(FolderTilePtr folderTile, const QUrl& url, std::function<void()> onClose, const QRectF& anchor);
    DirectoryPanel* subPanel() const;
    // Closes the open cascade, if any, and forgets it.
    void closeSubPanel();

Q_SIGNALS:
    void windowWillClose();
    // The window's new frame size.
    void windowDidResize(const QSize& size);

protected:
    // Closing and resizing are reported; losing activation closes the cascade.
    bool event(QEvent* event) override;

private:
    DirectoryPanelEnvironment m_env;
    QPointer<DirectoryPanel> m_subPanel;
};
