#pragma once

#include "Core/Interaction/HoverClock.h"
#include "Legacy/DirectoryPanelEnvironment.h"
#include "Legacy/FileDroppable.h"
#include "Legacy/FileDroppableView.h"

#include <QObject>
#include <QTimer>

// The decisions of the earlier folder-tile overlay: a drag that rests on it for more than 1.0 second opens the
// folder's directory panels (once per entry, when the folder has subfolders and "showSubdirectories" is on); a press
// held for 1.0 second opens them whatever the folder holds; a shorter press shows the folder in the file manager; a
// drop hands the files over into the folder.
class SubDirectoryIndicatorController : public QObject, public FileDropAndPressDecisions {
    Q_OBJECT
public:
    static constexpr double dragOpenDelay = 1.0;
    static constexpr int longPressDurationMs = 1000;

    // Opens the folder's first directory panel; the closure runs when that panel closes.
    using PanelOpener = std::function<void(std::function<void()> onClose)>;

    SubDirectoryIndicatorController(FolderTilePtr folderTile, QUrl toPath, const DirectoryPanelEnvironment& env,
                                    QObject* parent = nullptr);

    void setPanelOpener(PanelOpener opener) { m_openPanel = std::move(opener); }

    void pressed() override;
    void released() override;
    // The long press: the timer started by pressed() fired.
    void handleLongPress();
    bool longPressPending() const { return m_longPressTimer.isActive(); }

    DragOperation dragEntered(bool moveAllowed) override;
    DragOperation dragUpdated(bool moveAllowed) override;
    void dragExited() override;
    bool dropped(const DragOffer& drag) override;

    void openSubDirWindow();

    // True while a press or a drag is on the overlay.
    bool isActivating() const { return m_isActivating; }
    // True while a directory panel opened by a drag hover is open.
    bool subDirWindowShown() const { return m_subDirWindowShown; }
    const QUrl& toPath() const { return m_drop.url(); }

Q_SIGNALS:
    void isActivatingChanged(bool on);
    void subDirWindowShownChanged(bool on);

private:
    void setIsActivating(bool on);
    void setSubDirWindowShown(bool on);
    DragOperation currentOperation() const;

    FileDroppable m_drop;
    ModifierReader m_modifiers;
    // What the drag's last event said; the rest ticks go by it.
    bool m_moveAllowed = true;
    HoverClock m_dragClock;
    QTimer m_longPressTimer;
    PanelOpener m_openPanel;
    bool m_isActivating = false;
    bool m_subDirWindowShown = false;
    bool m_mouseDraggingWindowShown = false;
};

// The overlay itself: a view that lies over a folder tile, draws nothing, and hands presses and drags to its
// controller. It opens its panels through the PanelWindow it lies in; in any other window it opens none.
class SubDirectoryIndicatorView final : public FileDroppableView {
    Q_OBJECT
public:
    SubDirectoryIndicatorView(FolderTilePtr folderTile, const QUrl& toPath, const DirectoryPanelEnvironment& env,
                              QWidget* parent = nullptr);

    SubDirectoryIndicatorController* controller() const { return m_controller; }

private:
    SubDirectoryIndicatorController* m_controller;
};
