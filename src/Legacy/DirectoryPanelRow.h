#pragma once

#include "Core/Interaction/HoverClock.h"
#include "Legacy/DirectoryPanelEnvironment.h"
#include "Legacy/FileDroppable.h"
#include "Legacy/FileDroppableView.h"
#include "Views/Shared/Palette.h"

#include <QObject>

class QLabel;
class SFSymbolView;

// The decisions of one directory-panel row: its highlight, when the next panel opens from it (at once when the
// pointer enters, after a drag rests on it for 0.4 seconds), the click that shows its folder, and the drop into it.
class DirectoryPanelRowController : public QObject, public FileDropAndPressDecisions {
    Q_OBJECT
public:
    static constexpr double dragOpenDelay = 0.4;
    // The row's look: the opacity of its dark highlight.
    static constexpr double hoverHighlight = Emphasis::earlierRowHover;
    static constexpr double pressHighlight = Emphasis::earlierRowPress;

    DirectoryPanelRowController(FolderTilePtr folderTile, QUrl url, bool hasSubfolders,
                                const DirectoryPanelEnvironment& env, QObject* parent = nullptr);

    void pointerEntered();
    void pointerLeft();
    // A press shows the folder in the file manager and closes the panels below the one clicked in.
    void pressed() override;
    void released() override;
    // The copy-or-move rule with Alt as held now; the same rule the drop follows.
    DragOperation dragEntered(bool moveAllowed) override;
    // At every drag update and every rest tick of the drag clock.
    DragOperation dragUpdated(bool moveAllowed) override;
    bool dropped(const DragOffer& drag) override;
    void dragExited() override;

    double highlight() const { return m_highlight; }
    bool hasSubfolders() const { return m_hasSubfolders; }
    const QUrl& url() const { return m_drop.url(); }
    const HoverClock& dragClock() const { return m_dragClock; }

Q_SIGNALS:
    void highlightChanged(double opacity);
    // The next panel of the cascade should open from this row.
    void openNext();

private:
    void setHighlight(double opacity);
    DragOperation currentOperation() const;

    FileDroppable m_drop;
    bool m_hasSubfolders;
    ModifierReader m_modifiers;
    // What the drag's last event said; the rest ticks go by it.
    bool m_moveAllowed = true;
    HoverClock m_dragClock;
    double m_highlight = 0.0;
};

// One row of a directory panel, 300 by 30: the folder's name and, when it holds subfolders, a chevron.
class DirectoryPanelListItemFull final : public FileDroppableView {
    Q_OBJECT
public:
    static constexpr int rowWidth = 300;
    static constexpr int rowHeight = 30;

    DirectoryPanelListItemFull(FolderTilePtr folderTile, const QUrl& url, const QString& name, bool hasSubfolders,
                               const DirectoryPanelEnvironment& env, QWidget* parent = nullptr);

    DirectoryPanelRowController* controller() const { return m_controller; }
    QLabel* nameLabel() const { return m_nameLabel; }
    SFSymbolView* chevronLabel() const { return m_chevronLabel; }

protected:
    // The pointer entering and leaving goes to the controller.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DirectoryPanelRowController* m_controller;
    QLabel* m_nameLabel = nullptr;
    SFSymbolView* m_chevronLabel = nullptr;
};
