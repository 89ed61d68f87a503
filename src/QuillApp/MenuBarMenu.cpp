/*
 * Builds a menu whose entries hand their work on: to callbacks taken from the environment or, for
 * the update check, to a posted notification. Each callback is copied into its connection during
 * construction, so a later change to the environment does not reach the menu, and an entry whose
 * callback is empty does nothing when chosen.
 */
#include "QuillApp/MenuBarMenu.h"

#include "Platform/GlobalShortcut.h"
#include "Platform/NotificationCenter.h"
#include "QuillApp/QuitShortcut.h"
#include "Services/WindowRouter.h"
#include "Views/Shared/Symbols.h"

#include <QIcon>

namespace {
QIcon gearIcon()
{
    if (QIcon gear = Symbols::icon(QStringLiteral("gear")); !gear.isNull())
        return gear;
    // The desktop theme may lack this icon too; the null icon that results leaves the entry with
    // its text alone.
    return QIcon::fromTheme(QStringLiteral("preferences-system"));
}
} // namespace

MenuBarMenu::MenuBarMenu(Environment env, GlobalShortcut* shortcut, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("MenuBarMenu"));

    QAction* show = addAction(QStringLiteral("Show"));
    show->setObjectName(QStringLiteral("show"));
    // The combination is shown only; the global grab is what reacts to it.
    show->setShortcutContext(Qt::WidgetShortcut);
    // Without a shortcut object the entry shows no keys. With one it takes the present combination
    // and then follows each change; `show` is the connection's context, so the lambda cannot run
    // after the action is gone.
    if (shortcut) {
        show->setShortcut(shortcut->shortcut());
        QObject::connect(shortcut, &GlobalShortcut::shortcutChanged, show,
                         [show](const QKeySequence& sequence) { show->setShortcut(sequence); });
    }
    QObject::connect(show, &QAction::triggered, this, [f = env.showPanel] {
        if (f)
            f();
    });
    addSeparator();

    QAction* about = addAction(QStringLiteral("About Quillmarsh"));
    about->setObjectName(QStringLiteral("about"));
    QObject::connect(about, &QAction::triggered, this, [f = env.openWindow] {
        if (f)
            f(WindowIds::about);
    });
    QAction* check = addAction(QStringLiteral("Check for updates..."));
    check->setObjectName(QStringLiteral("checkForUpdates"));
    // The lambda captures nothing, so the menu needs no pointer to whatever answers the
    // notification.
    QObject::connect(check, &QAction::triggered, this,
                     [] { NotificationCenter::shared().post(Notifications::appCheckForUpdates); });
    addSeparator();

    QAction* settings = addAction(gearIcon(), QStringLiteral("Settings..."));
    settings->setObjectName(QStringLiteral("settings"));
    // The same callback as for the About entry; only the window id tells it which window to open.
    QObject::connect(settings, &QAction::triggered, this, [f = env.openWindow] {
        if (f)
            f(WindowIds::settings);
    });
    addSeparator();

    QAction* quit = addAction(QStringLiteral("Quit Quillmarsh"));
    quit->setObjectName(QStringLiteral("quit"));
    // Shown only: every window of the program reacts to the key (QuitShortcut).
    quit->setShortcutContext(Qt::WidgetShortcut);
    quit->setShortcut(QuitShortcut::sequence());
    QObject::connect(quit, &QAction::triggered, this, [f = env.quit] {
        if (f)
            f();
    });
}
