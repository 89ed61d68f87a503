#include "QuillApp/MenuBarMenu.h"

#include "Platform/NotificationCenter.h"
#include "Services/WindowRouter.h"
#include "fakes/FakePlatform.h"

#include <QMenu>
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
