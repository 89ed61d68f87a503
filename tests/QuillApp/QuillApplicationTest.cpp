/*
 * Runs a whole QuillApplication on fake platform services and checks what it leaves behind:
 * windows, stored settings, tiles, notifications and log lines. Many tests first seed the shared
 * defaults to pose as a first run, a later run or an upgrade, then call the fixture's launch(),
 * which goes through initialise() and applicationDidFinishLaunching() in that order. Tests that
 * need their own hooks, or no launch at all, build the application directly. The defaults, log,
 * window router and app state are shared by the process, so destroying one application and
 * launching another inside a test acts as a restart over the same stored settings.
 */
#include "QuillApp/QuillApplication.h"

#include "Core/State/DragWatcher.h"
#include "Core/Storage/TilesStorageService.h"
#include "Features/ActionPanel/ActionPanelManager.h"
#include "Features/ActionPanel/ActionPanelWindow.h"
#include "Features/ActionPanel/ActionPanelWindowController.h"
#include "Features/ControlPanel/ControlPanelManager.h"
#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Features/ControlPanel/ControlPanelWindowController.h"
#include "Model/ActionPanelState.h"
#include "Model/ControlPanelState.h"
#include "Model/Settings.h"
#include "Model/ShelfTile.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "Platform/MainBundle.h"
#include "QuillApp/SceneWindows.h"
#include "Root/AppState.h"
#include "Root/DataModel.h"
#include "Services/WindowRouter.h"
#include "Views/Shared/ActivatingBackgroundView.h"
#include "fakes/FakeFileDescriptorOps.h"
#include "fakes/FakePlatform.h"

#include "support/LogLines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {
// GoogleTest makes a new fixture object for each test, so the fakes and the recorded steps start
// fresh. The shared defaults and the log belong to the process instead and are emptied in SetUp().
struct LaunchFixture : ::testing::Test {
    ScopedFakePlatform fakes;
    // Filled by the two hooks that launch() installs; a test that builds its own Environment
    // leaves it empty.
    QStringList steps;

    void SetUp() override
    {
        // Without this, a version stored by an earlier test in the same process would make a first
        // run look like a later one.
        sharedDefaults().clear();
        LogStore::shared().clear();
    }

    // The version the program reports for itself. Writing it to updateInfoScreenShownInVersion
    // before a launch makes that launch count as a later run of the same version.
    const QString running = bundleInfoValue(QStringLiteral("CFBundleShortVersionString"));

    // Builds an application and takes it through its launch. The tray, tabs and renderer hooks are
    // overwritten whatever the caller passed, while other fields such as quit are kept. The hooks
    // capture the fixture, so the returned application must not outlive it; held as a local of the
    // test body, it is destroyed first.
    std::unique_ptr<QuillApplication> launch(const QStringList& arguments = {QStringLiteral("quillmarsh")},
                                             QuillApplication::Environment env = {})
    {
        // Reporting a tray keeps its absence from being a reason to show the panel; a test about a
        // missing tray cannot use launch().
        env.trayAvailable = [] { return true; };
        env.updateTabs = [this] { steps.append(QStringLiteral("tabs")); };
        env.registerTileRenderers = [this] { steps.append(QStringLiteral("renderers")); };
        auto app = std::make_unique<QuillApplication>(std::move(env));
        app->initialise();
        app->applicationDidFinishLaunching(arguments);
        return app;
    }
};
} // namespace

// With empty defaults no version is stored. The launch shows the panel and records the running
// version, but does not treat the run as an upgrade, so no update information opens.
TEST_F(LaunchFixture, FirstRunShowsThePanelStoresTheVersionAndOpensNothingElse)
{
    auto app = launch();
    ASSERT_NE(app->controlPanel(), nullptr);
    EXPECT_TRUE(app->controlPanel()->isVisible());
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(), running);
    EXPECT_EQ(app->windows().window(WindowIds::updateInfo), nullptr);
    EXPECT_EQ(fakes.analytics->starts, 1);
    EXPECT_EQ(fakes.analytics->events, QStringList{QStringLiteral("app_started")});
    // Comparing the whole list checks both the order and that neither hook ran twice.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("tabs"), QStringLiteral("renderers")}));
    // Both panels are made by the launch and reachable through their managers.
    EXPECT_EQ(ControlPanelManager::shared().controller(), app->controlPanelController());
    EXPECT_EQ(ActionPanelManager::shared().controller(), app->actionPanelController());
    EXPECT_NE(app->actionPanelController(), nullptr);
    // The action panel's tiles are made once the shown control panel has painted, not before.
    EXPECT_FALSE(app->actionPanelController()->hasContent());
    // Painting needs the event loop, which qWaitFor keeps turning until the tiles exist or 2000 ms
    // have passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->actionPanelController()->hasContent(); }, 2000));
}

TEST_F(LaunchFixture, WithThePanelHiddenTheActionPanelIsMadeOnTheNextTurn)
{
    Settings::updateInfoScreenShownInVersion.write(running);
    auto app = launch();
    ASSERT_FALSE(app->controlPanel()->isVisible());
    // No events have been processed since the launch returned, so content here would mean the
    // tiles were made during the launch itself.
    EXPECT_FALSE(app->actionPanelController()->hasContent());
    // With the panel hidden there is no paint to wait for, so a single pass over the pending
    // events has to be enough.
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->actionPanelController()->hasContent());
}

TEST_F(LaunchFixture, ALaterRunOfTheSameVersionKeepsThePanelHidden)
{
    Settings::updateInfoScreenShownInVersion.write(running);
    auto app = launch();
    ASSERT_NE(app->controlPanel(), nullptr);
    EXPECT_FALSE(app->controlPanel()->isVisible());
    EXPECT_EQ(app->windows().window(WindowIds::updateInfo), nullptr);

    // The first application is destroyed before the next is made, so this is a restart on the kept
    // defaults and not two programs side by side.
    app.reset();
    // The version is still the running one, so only this setting can account for the panel showing
    // now.
    Settings::showPanelAtLaunch.write(true);
    auto shown = launch();
    EXPECT_TRUE(shown->controlPanel()->isVisible());
}

TEST_F(LaunchFixture, WithoutATrayThePanelShowsAtEveryLaunch)
{
    // Rules out the first run as the reason for showing the panel, leaving the missing tray.
    Settings::updateInfoScreenShownInVersion.write(running);
    QuillApplication::Environment noTray;
    noTray.trayAvailable = [] { return false; };
    // Built by hand because launch() would replace trayAvailable with a hook that returns true.
    QuillApplication app(noTray);
    app.initialise();
    app.applicationDidFinishLaunching({});
    EXPECT_TRUE(app.controlPanel()->isVisible());
}

// The tray icon is the way back to a panel put away: a left click opens its menu as the right button does (where the
// tray host reports clicks), and so does a double click while the menu is closed.
TEST_F(LaunchFixture, ALeftClickOnTheTrayIconOpensItsMenu)
{
    QuillApplication::Environment env;
    env.trayAvailable = [] { return true; };
    env.updateTabs = [] {};
    env.registerTileRenderers = [] {};
    QuillApplication app(std::move(env));
    app.start();
    ASSERT_NE(app.trayIcon(), nullptr);
    QMenu* menu = app.trayMenu();
    // The signal is emitted directly, so no real tray host is needed. The middle click comes
    // first, while the menu has not been opened, so a visible menu could only be its doing.
    Q_EMIT app.trayIcon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(menu->isVisible());
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        Q_EMIT app.trayIcon()->activated(reason);
        EXPECT_TRUE(menu->isVisible()) << reason;
        // Closes the menu between rounds; otherwise the double click would pass merely because the
        // menu from the single click was still open.
        menu->hide();
    }
}

TEST_F(LaunchFixture, AnUpgradeOpensTheUpdateInformationOnce)
{
    // A stored version that differs from the running one marks an upgrade, unlike the empty value
    // of a first run.
    Settings::updateInfoScreenShownInVersion.write(QStringLiteral("2.3"));
    auto app = launch();
    QWidget* info = app->windows().window(WindowIds::updateInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->size(), QSize(700, 500));
    // The launch that opens the window also stores the running version, which is why the restart
    // below opens nothing.
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(), running);

    app.reset();
    auto again = launch();
    EXPECT_EQ(again->windows().window(WindowIds::updateInfo), nullptr);
}

TEST_F(LaunchFixture, PinnedAtLaunchFloatsButStaysHidden)
{
    // Keeps the first run from showing the panel, so the test can tell floating apart from being
    // visible.
    Settings::updateInfoScreenShownInVersion.write(running);
    Settings::pinPanelAtLaunch.write(true);
    auto app = launch();
    ControlPanelWindow* panel = app->controlPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    // The flag can be read from a hidden window, so the panel is ready to float before it is first
    // shown.
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->sizeIncrement(), QSize(44, 44));
    EXPECT_TRUE(app->appState()->controlPanelState()->pinned());

    app.reset();
    Settings::pinPanelAtLaunch.write(false);
    auto unpinned = launch();
    EXPECT_FALSE(unpinned->controlPanel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(LaunchFixture, TheTestArgumentIsLoggedOnceAndTheLaunchRunsOnce)
{
    // The argument is given twice and next to an unknown one, yet a single log line is expected.
    auto app = launch({QStringLiteral("quillmarsh"), QStringLiteral("--uitest"), QStringLiteral("--uitest"),
                       QStringLiteral("--other")});
    // A second call on the same object must do nothing. It carries the test argument again, so a
    // repeated launch would raise the counts checked below.
    app->applicationDidFinishLaunching({QStringLiteral("--uitest")});
    EXPECT_EQ(logLinesStartingWith(QStringLiteral("Running in UI test mode")), 1);
    EXPECT_EQ(logLinesStartingWith(QStringLiteral("applicationDidFinishLaunching")), 1);
    EXPECT_EQ(fakes.analytics->events.size(), 1);
}

TEST_F(LaunchFixture, AShowRequestBeforeTheLaunchIsNotKeptForLater)
{
    // A second copy's request can arrive before the launch has made the panel: it shows nothing then, and the
    // launch of a later run still keeps the panel hidden.
    Settings::updateInfoScreenShownInVersion.write(running);
    QuillApplication::Environment env;
    env.trayAvailable = [] { return true; };
    env.updateTabs = [] {};
    env.registerTileRenderers = [] {};
    QuillApplication app(env);
    // Before the launch there may be no panel to ask, so the test counts visible top-level
    // windows. Comparing with an earlier count avoids assuming that no other window is open.
    const auto visibleWindows = [] {
        int n = 0;
        for (const QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() ? 1 : 0;
        return n;
    };
    const int before = visibleWindows();
    app.showControlPanel();
    // Gives a show that was merely postponed the chance to happen before the windows are counted
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleWindows(), before);
    app.initialise();
    app.applicationDidFinishLaunching({});
    ASSERT_NE(app.controlPanel(), nullptr);
    EXPECT_FALSE(app.controlPanel()->isVisible());
    // The same call works once the launch has made the panel, so the earlier request was dropped
    // because of its timing.
    app.showControlPanel();
    EXPECT_TRUE(app.controlPanel()->isVisible());
}

TEST_F(LaunchFixture, CtrlQInAnyWindowQuitsAsTheTraysQuitDoesButTheShortcutRecorderKeepsIt)
{
    int quits = 0;
    QuillApplication::Environment counting;
    // Counts instead of ending the test process. launch() leaves this hook alone, and the count
    // runs on through the test: 1 after the panel, 2 after the settings window, still 2 after the
    // recorder, 3 after the termination request.
    counting.quit = [&quits] { ++quits; };
    auto app = launch({QStringLiteral("quillmarsh")}, counting);
    // Activates the window before sending the key, because Qt matches window shortcuts against the
    // active window. The target is separate so that the key can go to a child such as the
    // recorder.
    const auto pressIn = [](QWidget* window, QWidget* target) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    };

    ControlPanelWindow* panel = app->controlPanel();
    // Relies on the first run having shown the panel; a hidden window could not become active.
    ASSERT_TRUE(panel->isVisible());
    pressIn(panel, panel);
    EXPECT_EQ(quits, 1);

    ASSERT_TRUE(WindowRouter::shared().open(WindowIds::settings));
    QWidget* settings = app->windows().window(WindowIds::settings);
    ASSERT_NE(settings, nullptr);
    pressIn(settings, settings);
    EXPECT_EQ(quits, 2);

    // Recording the shortcut: the recorder takes the combination, nothing quits.
    auto* recorder = settings->findChild<QKeySequenceEdit*>();
    ASSERT_NE(recorder, nullptr);
    recorder->setFocus();
    pressIn(settings, recorder);
    EXPECT_EQ(quits, 2);
    // The unchanged count alone would also fit a key press that was lost, so the recorded
    // combination is checked too.
    EXPECT_EQ(recorder->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // A termination request from the desktop takes the same way out.
    fakes.termination->request(15);
    EXPECT_EQ(quits, 3);
}

TEST_F(LaunchFixture, InLayoutModeTheControlPanelStaysOpaqueWhateverOpacityIsChosen)
{
    auto app = launch();
    const ActivatingBackgroundView* control = app->controlPanelController()->visualEffect();
    const ActivatingBackgroundView* action = app->actionPanelController()->visualEffect();
    ASSERT_TRUE(WindowRouter::shared().open(WindowIds::settings));
    // Each row gives the mode, the chosen opacity and the expected result for both panels. The
    // second row is the one where the panels differ: in layout mode with translucent chosen, the
    // control panel stays opaque and the action panel does not.
    const struct {
        bool layoutMode;
        SettingPanelOpacity chosen;
        bool controlOpaque;
        bool actionOpaque;
    } cases[] = {
        {true, SettingPanelOpacity::solid, true, true},
        {true, SettingPanelOpacity::translucent, true, false},
        {false, SettingPanelOpacity::solid, true, true},
        {false, SettingPanelOpacity::translucent, false, false},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the expectations are the same lines for all
        // four.
        SCOPED_TRACE(QStringLiteral("layout mode %1, opacity %2").arg(c.layoutMode).arg(int(c.chosen)).toStdString());
        if (c.layoutMode)
            app->appState()->enterLayoutMode();
        else
            app->appState()->leaveLayoutMode();
        // No events are processed between this write and the checks, so both background views have
        // to follow the setting at once.
        Settings::panelOpacity.write(c.chosen);
        EXPECT_EQ(control->isOpaque(), c.controlOpaque);
        EXPECT_EQ(action->isOpaque(), c.actionOpaque);
    }
}

TEST_F(LaunchFixture, TheDragWatcherAndTheShortcutReachThePanelsTheLaunchMade)
{
    auto app = launch();
    app->dragWatcher()->start();
    // Written under the setting's raw name as a plain integer, not through the typed setting.
    sharedDefaults().setValue(Settings::showActionPanelUsing.name(), 1);
    const ActionPanelWindow* action = app->actionPanelController()->window();
    const ActionPanelState* actionState = app->appState()->actionPanelState();

    // Control held during a drag in another program opens the action panel; letting go of Control hides it.
    fakes.globalInput->newDrag(true);
    fakes.globalInput->control = true;
    fakes.globalInput->drag(QPoint(300, 300));
    EXPECT_TRUE(action->isVisible());
    // The window and the state's flag are checked together, both on opening and on hiding, so that
    // the two cannot drift apart unnoticed.
    EXPECT_TRUE(actionState->panelWindowVisible());
    fakes.globalInput->control = false;
    fakes.globalInput->drag(QPoint(320, 300));
    EXPECT_FALSE(action->isVisible());
    EXPECT_FALSE(actionState->panelWindowVisible());

    // The shortcut hides the control panel the first run showed, and shows it again.
    ASSERT_TRUE(app->controlPanel()->isVisible());
    // The shortcut toggles: the first press finds the panel visible and hides it, the second
    // brings it back.
    fakes.globalShortcut->press();
    EXPECT_FALSE(app->controlPanel()->isVisible());
    fakes.globalShortcut->press();
    EXPECT_TRUE(app->controlPanel()->isVisible());
}

namespace {
// Set 1 as version 2.3 stored it: a folder, a shelf and a script tile spread along one row, tinted, plus a tile that
// no record names (the integrity check removes it and saves the set).
const char* const kOldSetOne = R"({
  "folderTiles": [{"tileId": "A0000000-0000-0000-0000-000000000001", "id": "B0000000-0000-0000-0000-000000000001",
                   "url": "file:///srv/inbox/"}],
  "stashTiles": [{"tileId": "A0000000-0000-0000-0000-000000000002", "id": "B0000000-0000-0000-0000-000000000002"}],
  "scriptTiles": [{"tileId": "A0000000-0000-0000-0000-000000000003", "id": "B0000000-0000-0000-0000-000000000003",
                   "path": "/usr/local/bin/sort-photos"}],
  "tiles": [
    {"type": "folder", "id": "A0000000-0000-0000-0000-000000000001", "size": {"width": 2, "height": 2},
     "position": {"x": 8, "y": 0}, "tint": "blue"},
    {"type": "stash", "id": "A0000000-0000-0000-0000-000000000002", "size": {"width": 2, "height": 2},
     "position": {"x": 10, "y": 0}, "tint": "red"},
    {"type": "script", "id": "A0000000-0000-0000-0000-000000000003", "size": {"width": 1, "height": 1},
     "position": {"x": 12, "y": 0}, "tint": "green"},
    {"type": "folder", "id": "A0000000-0000-0000-0000-000000000009", "size": {"width": 1, "height": 1},
     "position": {"x": 13, "y": 0}, "tint": "clear"}
  ]})";

// Reduces tiles to identifier and position, keeping list order, so a comparison also checks the
// order. QUuid writes lower-case digits, hence the conversion to match the upper-case identifiers
// in the stored text.
QList<QPair<QString, TilePosition>> placed(const QList<Tile>& tiles)
{
    QList<QPair<QString, TilePosition>> out;
    for (const Tile& t : tiles)
        out.append({t.id.toString(QUuid::WithoutBraces).toUpper(), t.position});
    return out;
}
} // namespace

TEST_F(LaunchFixture, AnOldStoreIsMigratedBeforeTheIntegrityCheckSavesSetOne)
{
    // The old version and the old tile set must be in the defaults before the launch, since the
    // launch is what migrates them.
    sharedDefaults().setValue(QStringLiteral("currentVersion"), QStringLiteral("2.3"));
    sharedDefaults().setValue(QStringLiteral("tc"), QByteArray(kOldSetOne));
    Settings::updateInfoScreenShownInVersion.write(QStringLiteral("2.3"));

    auto app = launch();

    EXPECT_EQ(Settings::currentVersion.read(), QStringLiteral("2.4"));
    // The tiles move to the left edge and wrap. The folder goes from x 8 to 0 and the shelf from x
    // 10 to 2, filling columns 0 to 3 with their width of 2; the script moves from x 12 to column
    // 0 of row 2, just below those tiles of height 2. The tile ending in 9 has no record and is
    // gone.
    const QList<QPair<QString, TilePosition>> expected{
        {QStringLiteral("A0000000-0000-0000-0000-000000000001"), TilePosition{0, 0}},
        {QStringLiteral("A0000000-0000-0000-0000-000000000002"), TilePosition{2, 0}},
        {QStringLiteral("A0000000-0000-0000-0000-000000000003"), TilePosition{0, 2}},
    };
    // Reads the set back from storage to check what was saved; the model in memory is compared
    // with the same list further down.
    const std::optional<TilesConfig> stored = TilesStorageService::loadTilesConfig(1);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(placed(stored->tiles), expected);
    EXPECT_EQ(stored->folderTiles.size(), 1);
    EXPECT_EQ(stored->stashTiles.size(), 1);
    // Stops the test on a wrong count, because first() must not be called on an empty list.
    ASSERT_EQ(stored->scriptTiles.size(), 1);
    EXPECT_EQ(stored->scriptTiles.first()->path().path(), QStringLiteral("/usr/local/bin/sort-photos"));
    // The blue, red and green tints of the old set are all expected to be reset.
    for (const Tile& t : stored->tiles)
        EXPECT_EQ(t.tint, TileColor::clear);

    // Taken from the shared state to confirm that the migrated set was loaded, not just written.
    DataModel* model = AppState::shared()->dataModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->set(), 1);
    EXPECT_EQ(placed(model->tiles()), expected);
    EXPECT_EQ(model->stashTiles().size(), 1);
    EXPECT_EQ(model->scriptTiles().size(), 1);
}

TEST_F(LaunchFixture, WindowsOpenByIdentifierOnceAndNotAfterTheProgramIsGone)
{
    auto app = launch();
    // Goes through the shared router by identifier; the application's own window list then has to
    // know the result.
    ASSERT_TRUE(WindowRouter::shared().open(WindowIds::sendASmile));
    QWidget* smile = app->windows().window(WindowIds::sendASmile);
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->windowTitle(), QStringLiteral("Send a smile"));
    smile->hide();
    WindowRouter::shared().open(WindowIds::sendASmile);
    // The same pointer after hiding and reopening shows that the window is kept and shown again,
    // not made a second time.
    EXPECT_EQ(app->windows().window(WindowIds::sendASmile), smile);
    EXPECT_TRUE(smile->isVisible());
    // Asking for a window that was never opened gives null and does not create it.
    EXPECT_EQ(app->windows().window(WindowIds::about), nullptr);

    app.reset();
    WindowRouter::shared().open(WindowIds::about); // the windows went with the program: nothing happens
}

// A settings file that could not be read whole at start is told once, with where its copy is.
TEST_F(LaunchFixture, UnreadableSettingsAreToldOnceWithWhereTheCopyIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON itself is well formed, but the data string holds a space and an exclamation mark,
    // which are outside the base64 alphabet. The damage therefore lies in one value, not in the
    // file's syntax.
    file.write("{\"format\":1,\"values\":{\"tc\":{\"data\":\"not base64!\"}}}");
    // Closing flushes the text to disk before the store reads it.
    file.close();
    const DefaultsStore damaged(path);
    // This file does not exist, and a missing file does not count as unreadable.
    const DefaultsStore fine(dir.filePath(QStringLiteral("other.json")));

    // The damaged store is listed twice to show that it is reported once, and the other adds no
    // notification of its own.
    QuillApplication::reportUnreadableSettings({&fine, &damaged, &damaged});
    ASSERT_EQ(fakes.notifier->notifications.size(), 1);
    EXPECT_EQ(fakes.notifier->notifications.first().summary, QStringLiteral("Settings could not be read"));
    EXPECT_TRUE(fakes.notifier->notifications.first().body.contains(path + QStringLiteral(".unreadable-")));
}

// A save that still fails as the program ends is shown before it ends when the user quits (Quit, Ctrl+Q), and logged
// with its file and reason when a signal ends it; a save that succeeds then says nothing.
TEST_F(LaunchFixture, ASaveThatFailsAtQuitIsShownBeforeTheProgramEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.json"));
    // Shared with the store, so the test can switch write failures on while the store is in use.
    auto files = std::make_shared<FakeFileDescriptorOps>();
    DefaultsStore store(path, nullptr, DefaultsStore::Environment{{}, files, {}});
    QStringList events;
    QuillApplication::Environment env;
    // Both hooks append to one list, which lets the test check that the user is told before the
    // program ends.
    env.quit = [&events] { events.append(QStringLiteral("quit")); };
    env.tellUnsaved = [&events](const QString& problem) { events.append(QStringLiteral("told: ") + problem); };
    QuillApplication app(env);
    app.watchSettings({&store});

    // Nothing is waiting to be saved, so quitting tells nothing.
    app.quit();
    EXPECT_EQ(events, QStringList{QStringLiteral("quit")});

    // From here writes fail as if the disk were full; the next test sets -1 to let them succeed
    // again.
    files->writeFailAfter = 0;
    store.setValue(QStringLiteral("a"), 1);
    // Drops whatever setValue() caused, so the events checked below come from quit() alone.
    events.clear();
    app.quit();
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("told: "))) << qPrintable(events.join(QLatin1Char('|')));
    EXPECT_TRUE(events[0].contains(path + QStringLiteral(" could not be written: No space left on device")))
        << qPrintable(events[0]);
    EXPECT_EQ(events[1], QStringLiteral("quit"));

    events.clear();
    // Emptied so that the line found afterwards must come from the signal's own way out and not
    // from the earlier failures.
    LogStore::shared().clear();
    app.quitOnSignal(SIGTERM);
    // On a signal the hook that tells the user is not called; the problem goes to the log instead.
    EXPECT_EQ(events, QStringList{QStringLiteral("quit")});
    EXPECT_TRUE(logHas(path + QStringLiteral(" could not be written: No space left on device")));
}

// A save that failed before the program watched the store, and what the store reports later, reach the user; a store
// whose last save failed is written once more as the program quits.
TEST_F(LaunchFixture, FailedSavesAreToldAndTriedAgainAsTheProgramQuits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.json"));
    auto files = std::make_shared<FakeFileDescriptorOps>();
    files->writeFailAfter = 0;
    DefaultsStore store(path, nullptr, DefaultsStore::Environment{{}, files, {}});
    store.setValue(QStringLiteral("a"), 1);
    QuillApplication app;
    // The save failed before anyone was watching, so this call has to report it. The store is
    // passed twice but must give one notification.
    app.watchSettings({&store, &store});
    ASSERT_EQ(fakes.notifier->notifications.size(), 1);
    EXPECT_EQ(fakes.notifier->notifications[0].summary, QStringLiteral("Settings could not be saved"));
    EXPECT_TRUE(fakes.notifier->notifications[0].body.contains(path));
    store.setValue(QStringLiteral("b"), 2);
    // A further failed save adds no second notification while the first failure still stands.
    EXPECT_EQ(fakes.notifier->notifications.size(), 1);

    files->writeFailAfter = -1;
    app.applicationWillTerminate(); // as the program quits
    // A separate store opened on the same path reads the value from disk, which proves that the
    // retry wrote it and did not just keep it in memory.
    EXPECT_EQ(DefaultsStore(path).integerValue(QStringLiteral("b")), 2);

    QFile::remove(path); // replaced by hand while the program runs
    // Puts an empty file in place of the store's own. The temporary QFile closes at the end of the
    // statement, before the store writes again.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    store.setValue(QStringLiteral("c"), 3);
    // The earlier failure notice does not silence this one, which reports a different problem.
    ASSERT_EQ(fakes.notifier->notifications.size(), 2);
    EXPECT_EQ(fakes.notifier->notifications[1].summary, QStringLiteral("Settings were changed outside Quillmarsh"));
}

// A tile set that another copy of the program wrote since this copy last read the store (the settings folder appeared
// after this copy started, or this copy was refused while the other held it) is loaded before this copy writes
// anything, and shown: the set on screen and in the file is the other copy's, never the one this copy held.
TEST_F(LaunchFixture, ATileSetAnotherCopyWroteIsShownAndKeptBeforeThisCopyWrites)
{
    auto app = launch();
    ASSERT_NE(AppState::shared()->dataModel(), nullptr);
    EXPECT_TRUE(AppState::shared()->dataModel()->tiles().isEmpty());
    TilesConfig theirs;
    const Tile shelf{TileType::stash, newUuid(), TileSize{1, 1}, TilePosition{0, 0}, TileColor::clear};
    theirs.tiles.append(shelf);
    // The record carries the tile's identifier; a tile that no record names would be removed by
    // the integrity check.
    theirs.stashTiles.append(ShelfTilePtr::create(shelf.id, newUuid()));
    {
        // A second store on the same file plays the other copy. It is destroyed at the end of this
        // block, before this copy makes its next write.
        DefaultsStore otherCopy(sharedDefaults().filePath());
        otherCopy.setValue(TilesStorageService::key(1), theirs.encode());
    }

    Settings::playSounds.write(false); // this copy's next write
    QCoreApplication::processEvents();

    // Fetched again instead of reusing an earlier pointer, because loading the other copy's set
    // may put a new model in place.
    DataModel* shown = AppState::shared()->dataModel();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->tiles().size(), 1);
    EXPECT_EQ(shown->tiles().first().id, shelf.id);
    const std::optional<TilesConfig> stored = TilesStorageService::loadTilesConfig(1);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->tiles.size(), 1);
    EXPECT_EQ(stored->tiles.first().id, shelf.id);
    // Reads the file afresh to check that this copy's own setting was saved along with the other
    // copy's tiles.
    DefaultsStore reopened(sharedDefaults().filePath());
    EXPECT_EQ(reopened.boolValue(QStringLiteral("playSounds")), false);
    // Taking over the other copy's set must not leave a file with a .replaced- name beside the
    // store.
    EXPECT_EQ(QDir(QFileInfo(sharedDefaults().filePath()).absolutePath())
                  .entryList({QStringLiteral("*.replaced-*")}, QDir::AllEntries | QDir::System),
              QStringList());
}
