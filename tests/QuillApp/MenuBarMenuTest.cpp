#include "QuillApp/MenuBarMenu.h"

#include "Platform/NotificationCenter.h"
#include "Services/WindowRouter.h"
#include "Views/Menus/MenuOpeningClick.h"
#include "fakes/FakePlatform.h"
#include "support/TimedMouse.h"

#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QStringList entryTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

QAction* entry(const QMenu& menu, const char* name)
{
    return menu.findChild<QAction*>(QString::fromLatin1(name));
}
} // namespace

TEST(MenuBarMenu, HasTheEntriesInOrder)
{
    auto menu = std::make_unique<MenuBarMenu>(MenuBarMenu::Environment{}, nullptr);
    EXPECT_EQ(entryTexts(*menu),
              (QStringList{QStringLiteral("Show"), QStringLiteral("---"), QStringLiteral("About Quillmarsh"),
                           QStringLiteral("Check for updates..."), QStringLiteral("---"), QStringLiteral("Settings..."),
                           QStringLiteral("---"), QStringLiteral("Quit Quillmarsh")}));
}

TEST(MenuBarMenu, EntriesDoWhatTheySay)
{
    int shows = 0, quits = 0;
    QStringList windows;
    MenuBarMenu::Environment actions;
    actions.showPanel = [&] { ++shows; };
    actions.openWindow = [&](const QString& id) { windows.append(id); };
    actions.quit = [&] { ++quits; };
    auto menu = std::make_unique<MenuBarMenu>(actions, nullptr);

    QObject context;
    int checks = 0;
    NotificationCenter::shared().observe(Notifications::appCheckForUpdates, &context, [&](const QVariant& object) {
        EXPECT_FALSE(object.isValid());
        ++checks;
    });

    entry(*menu, "show")->trigger();
    entry(*menu, "about")->trigger();
    entry(*menu, "checkForUpdates")->trigger();
    entry(*menu, "settings")->trigger();
    entry(*menu, "quit")->trigger();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(windows, (QStringList{WindowIds::about, WindowIds::settings}));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(entry(*menu, "quit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(MenuBarMenu, ShowCarriesTheRecordedCombination)
{
    FakeGlobalShortcut shortcut;
    auto menu = std::make_unique<MenuBarMenu>(MenuBarMenu::Environment{}, &shortcut);
    QAction* show = entry(*menu, "show");
    EXPECT_TRUE(show->shortcut().isEmpty());
    ASSERT_TRUE(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Q")), nullptr));
    EXPECT_EQ(show->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Q")));
    show->trigger(); // no action given: nothing happens
}

// The menu opens under the pointer at the press on the tray icon: the second click of a double click lands on an
// entry ("Quit Quillmarsh" right above the pointer) or just outside the menu. Within the double-click interval of the
// opening press, by the events' own times, such a click triggers nothing and leaves the menu open, however late the
// program handles it; a later click on an entry is a choice.
TEST(MenuBarMenu, TheSecondClickOfADoubleClickTriggersNothing)
{
    MenuOpeningClick::install();
    int quits = 0;
    MenuBarMenu::Environment actions;
    actions.quit = [&] { ++quits; };
    MenuBarMenu menu(actions, nullptr);
    QWidget icon; // stands for the tray icon
    const quint64 opened = 50000000;
    TimedMouse::send(&icon, QEvent::MouseButtonPress, {8, 8}, opened);
    menu.popup(QPoint(200, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QPoint onQuit = menu.actionGeometry(entry(menu, "quit")).center();
    const QPoint outside(menu.width() / 2, menu.height() + 1);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    TimedMouse::send(&menu, QEvent::MouseButtonRelease, onQuit, opened + 80);
    TimedMouse::click(&menu, onQuit, opened + interval / 4, 60);
    TimedMouse::click(&menu, outside, opened + interval / 2, 60);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(menu.isVisible());

    TimedMouse::click(&menu, onQuit, opened + interval + 200, 60);
    EXPECT_EQ(quits, 1);
}
