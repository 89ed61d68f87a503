/*
 * Builds a tile's context menu from submenus and single actions that change the tile through the
 * data model. Each entry keeps the tile's id and a guarded pointer to the state, not the tile
 * itself, and looks the model up when it is chosen. An edit is handed to updateTile as a small
 * function that changes one field, so the tile's other fields are not overwritten with values from
 * when the menu was built.
 */
#include "Views/Menus/TileContextMenu.h"

#include "Model/Uuid.h"
#include "Root/AppState.h"
#include "Root/DataModel.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/Symbols.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace {

// The color menu lists the tints in this order, and a tint missing here cannot be chosen there.
constexpr TileColor kTints[] = {TileColor::red,  TileColor::orange, TileColor::yellow, TileColor::green,
                                TileColor::blue, TileColor::purple, TileColor::clear};

QIcon tintIcon(TileColor tint)
{
    // Clear gets a plain symbol of its own and skips the two-layer coloring below.
    if (tint == TileColor::clear)
        return Symbols::icon(QStringLiteral("circle.circle"));
    // The ring at half the tint, the disc inside it at three quarters.
    QColor ring = tileTintColor(tint);
    ring.setAlphaF(Emphasis::swatchRing);
    QColor disc = tileTintColor(tint);
    disc.setAlphaF(Emphasis::swatchDisc);
    QIcon icon;
    // With two pixel sizes in the icon, Qt can pick the better fit for the size it draws.
    for (const int side : {16, 32})
        icon.addPixmap(Symbols::layeredPixmap(QStringLiteral("inset.filled.circle"), side, {ring, disc}));
    return icon;
}

// Gives null both when the state is gone and when it has no data model, so callers need one check
// only.
DataModel* modelOf(const QPointer<AppState>& state)
{
    return state ? state->dataModel() : nullptr;
}

} // namespace

QString TileColorMenu::text(TileColor tint)
{
    switch (tint) {
    case TileColor::red:
        return tr("Red");
    case TileColor::orange:
        return tr("Orange");
    case TileColor::yellow:
        return tr("Yellow");
    case TileColor::green:
        return tr("Green");
    case TileColor::blue:
        return tr("Blue");
    case TileColor::purple:
        return tr("Purple");
    // Clear shares the return after the switch, which also gives a value outside the enumeration a
    // text.
    case TileColor::clear:
        break;
    }
    return tr("Clear");
}

TileColorMenu::TileColorMenu(AppState* state, const Tile& tile, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("TileColorMenu"));
    setTitle(tr("Color"));
    setIcon(Symbols::icon(QStringLiteral("paintpalette")));
    QPointer<AppState> guarded(state);
    const QString id = uuidText(tile.id);
    for (const TileColor tint : kTints) {
        addAction(tintIcon(tint), text(tint), this, [guarded, id, tint] {
            // The false here and the true in the size menu are the only difference in how the two
            // call updateTile: a tint leaves the panel sizes alone, a new size has them
            // recomputed.
            if (DataModel* model = modelOf(guarded))
                model->updateTile(id, false, [tint](Tile& t) { t.tint = tint; });
        });
    }
}

const QList<TileSizeMenu::Choice>& TileSizeMenu::choices()
{
    // The list is built once and holds untranslated texts; they are translated as each menu is
    // built, so a later menu can follow a change of language. Width comes before height: "Large
    // (4x2)" is 4 wide and 2 high.
    static const QList<Choice> list{{QT_TR_NOOP("Small (1x1)"), 1, 1},
                                    {QT_TR_NOOP("Small wide (2x1)"), 2, 1},
                                    {QT_TR_NOOP("Standard (2x2)"), 2, 2},
                                    {QT_TR_NOOP("Large (4x2)"), 4, 2},
                                    {QT_TR_NOOP("Extra Large (4x4)"), 4, 4}};
    return list;
}

TileSizeMenu::TileSizeMenu(AppState* state, const Tile& tile, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("TileSizeMenu"));
    setTitle(tr("Size"));
    QPointer<AppState> guarded(state);
    const QString id = uuidText(tile.id);
    for (const Choice& choice : choices()) {
        const int width = choice.width;
        const int height = choice.height;
        addAction(tr(choice.text), this, [guarded, id, width, height] {
            if (DataModel* model = modelOf(guarded))
                model->updateTile(id, true, [width, height](Tile& t) { t.size = TileSize{width, height}; });
        });
    }
}

namespace TileMenuEntries {

QAction* remove(AppState* state, const QUuid& id, QObject* parent)
{
    auto* action = new QAction(QObject::tr("Remove"), parent);
    action->setObjectName(QStringLiteral("TileRemoveMenuEntry"));
    // The action is also the connection's context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, action, [guarded = QPointer<AppState>(state), id] {
        if (DataModel* model = modelOf(guarded))
            model->removeTile(id);
    });
    return action;
}

QAction* removeAll(AppState* state, QObject* parent)
{
    auto* action = new QAction(QObject::tr("Remove All..."), parent);
    action->setObjectName(QStringLiteral("TileRemoveAllMenuEntry"));
    QObject::connect(action, &QAction::triggered, action, [guarded = QPointer<AppState>(state)] {
        if (DataModel* model = modelOf(guarded))
            model->removeAllTiles();
    });
    return action;
}

} // namespace TileMenuEntries

namespace TileContextMenu {

// The state must not be null here, as it is read at once; only the entries check for it later. The
// submenus and actions get the menu as parent and are destroyed with it.
void fill(QMenu* menu, AppState* state, const Tile& tile, const std::function<void()>& addKindEntries)
{
    if (state->controlPanelState()->layoutMode()) {
        menu->addMenu(new TileSizeMenu(state, tile, menu));
    } else if (addKindEntries) {
        // The callback adds its entries to the menu itself, so it has to run before the separator
        // and the common entries.
        addKindEntries();
        menu->addSeparator();
    }
    menu->addMenu(new TileColorMenu(state, tile, menu));
    menu->addSeparator();
    menu->addAction(TileMenuEntries::remove(state, tile.id, menu));
    menu->addAction(TileMenuEntries::removeAll(state, menu));
}

} // namespace TileContextMenu
