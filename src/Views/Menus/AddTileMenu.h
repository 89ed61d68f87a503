#pragma once

#include <QMenu>
#include <QToolButton>

class AppState;

// The "Add" menu: "Folder" lets the user choose a folder that becomes a 2 by 2 folder tile, "Shelf" adds an empty
// 2 by 2 shelf; both on the next free row of the set on screen, and neither does anything while no set is loaded.
class AddTileMenu : public QMenu {
    Q_OBJECT
public:
    explicit AddTileMenu(AppState* state, QWidget* parent = nullptr);

    QAction* folderAction() const { return m_folder; }
    QAction* shelfAction() const { return m_shelf; }

    // A pull-down button labelled with the menu's symbol and text, opening this menu.
    static QToolButton* makeButton(AppState* state, QWidget* parent);

private:
    QAction* m_folder;
    QAction* m_shelf;
};

// The "Collection" menu: four buttons that load tile set 1 to 4 (the set on screen is loaded again from storage).
class TileClusterMenu : public QMenu {
    Q_OBJECT
public:
    explicit TileClusterMenu(AppState* state, QWidget* parent = nullptr);

    // The entries for set 1 to 4, in order.
    QList<QAction*> setActions() const { return m_sets; }

private:
    QList<QAction*> m_sets;
};
