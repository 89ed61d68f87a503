/*
 * Builds two menus that act on the application state when an entry is chosen, and a button that
 * opens the first. New tiles go through the data model, while a change of set goes to the
 * application state itself. The menus fetch nothing from either beforehand, so an entry works on
 * what is current at the click.
 */
#include "Views/Menus/AddTileMenu.h"

#include "Root/AppState.h"
#include "Views/Shared/Symbols.h"

#include <QPointer>

namespace {
constexpr int kNewTileSide = 2;
} // namespace

AddTileMenu::AddTileMenu(AppState* state, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("AddTileMenu"));
    setTitle(tr("Add"));
    setIcon(Symbols::icon(QStringLiteral("plus.app")));
    // The entries hold a guarded pointer, which turns null if the state is destroyed before the
    // menu.
    QPointer<AppState> guarded(state);
    m_folder = addAction(tr("Folder"), this, [guarded] {
        if (guarded && guarded->dataModel())
            guarded->dataModel()->chooseFolder(kNewTileSide, kNewTileSide, [] {});
    });
    m_shelf = addAction(tr("Shelf"), this, [guarded] {
        // The data model is looked up at each click, since another may have replaced it after the
        // menu was built.
        if (guarded && guarded->dataModel())
            guarded->dataModel()->addShelfTile(kNewTileSide, kNewTileSide);
    });
}

QToolButton* AddTileMenu::makeButton(AppState* state, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("AddTileMenuButton"));
    // QToolButton does not take ownership of a menu set on it, so the button is made its parent.
    auto* menu = new AddTileMenu(state, button);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(menu->icon());
    button->setIconSize(QSize(14, 14));
    button->setText(menu->title());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The label says it opens a menu; the style's extra arrow would hang below the text.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    return button;
}

TileClusterMenu::TileClusterMenu(AppState* state, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("TileClusterMenu"));
    setTitle(tr("Collection"));
    setIcon(Symbols::icon(QStringLiteral("rectangle.3.group")));
    QPointer<AppState> guarded(state);
    for (int set = 1; set <= 4; ++set) {
        const QString symbol = QStringLiteral("%1.square").arg(set);
        QAction* action = addAction(Symbols::icon(symbol), QString(), this, [guarded, set] {
            if (guarded)
                guarded->loadSet(set);
        });
        // The entries show their symbol only (an icon text would stand in as the label); the tip names the set.
        action->setToolTip(tr("Set %1").arg(set));
        m_sets.append(action);
    }
}
