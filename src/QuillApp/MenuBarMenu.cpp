#include "QuillApp/MenuBarMenu.h"

#include "Platform/GlobalShortcut.h"
#include "Platform/NotificationCenter.h"
#include "QuillApp/QuitShortcut.h"
#include "Services/WindowRouter.h"
#include "Views/Shared/Symbols.h"

#include <QIcon>
#include <QMenu>

namespace {
QIcon gearIcon()
{
    if (QIcon gear = Symbols::icon(QStringLiteral("gear")); !gear.isNull())
        return gear;
    return QIcon::fromTheme(QStringLiteral("preferences-system"));
}
} // namespace

QMenu* createMenuBarMenu(const MenuBarEnvironment& actions, GlobalShortcut* shortcut, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MenuBarMenu"));

    QAction* show = menu->addAction(QStringLiteral("Show"));
    show->setObjectName(QStringLiteral("show"));
    // The combination is shown only; the global grab is what reacts to it.
    show->setShortcutContext(Qt::WidgetShortcut);
    if (shortcut) {
        show->setShortcut(shortcut->shortcut());
        QObject::connect(shortcut, &GlobalShortcut::shortcutChanged, show,
                         [show](const QKeySequence& sequence) { show->setShortcut(sequence); });
    }
    QObject::connect(show, &QAction::triggered, menu, [f = actions.showPanel] {
        if (f)
            f();
    });
    menu->addSeparator();

    QAction* about = menu->addAction(QStringLiteral("About Quillmarsh"));
    about->setObjectName(QStringLiteral("about"));
    QObject::connect(about, &QAction::triggered, menu, [f = actions.openWindow] {
        if (f)
            f(WindowIds::about);
    });
    QAction* check = menu->addAction(QStringLiteral("Check for updates..."));
    check->setObjectName(QStringLiteral("checkForUpdates"));
    QObject::connect(check, &QAction::triggered, menu,
                     [] { NotificationCenter::shared().post(Notifications::appCheckForUpdates); });
    menu->addSeparator();

    QAction* settings = menu->addAction(gearIcon(), QStringLiteral("Settings..."));
    settings->setObjectName(QStringLiteral("settings"));
    QObject::connect(settings, &QAction::triggered, menu, [f = actions.openWindow] {
        if (f)
            f(WindowIds::settings);
    });
    menu->addSeparator();

    QAction* quit = menu->addAction(QStringLiteral("Quit Quillmarsh"));
    quit->setObjectName(QStringLiteral("quit"));
    // Shown only: every window of the program reacts to the key (QuitShortcut).
    quit->setShortcutContext(Qt::WidgetShortcut);
    quit->setShortcut(QuitShortcut::sequence());
    QObject::connect(quit, &QAction::triggered, menu, [f = actions.quit] {
        if (f)
            f();
    });
    return menu;
}
