// Ending the program by a signal: a desktop's log-out (SIGTERM) or Ctrl+C in a terminal (SIGINT) quits the way the
// tray's Quit does, and a frame save still pending is written on the way out. A program of its own: it leaves its
// event loop.
#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Features/ControlPanel/ControlPanelWindowController.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Linux/UnixTerminationSignals.h"
#include "QuillApp/QuillApplication.h"
#include "Views/Shared/WindowFrameAutosave.h"
#include "fakes/FakePlatform.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

TEST(Termination, ASignalWritesAPendingFrameSaveAndEndsTheProgramAsQuitDoes)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        sharedDefaults().clear();
        ScopedFakePlatform fakes;
        platform().termination = std::make_shared<UnixTerminationSignals>();
        QuillApplication::Environment env;
        env.trayAvailable = [] { return true; };
        env.updateTabs = [] {};
        env.registerTileRenderers = [] {};
        QuillApplication app(env);
        app.initialise();
        app.applicationDidFinishLaunching({}); // the first run shows the control panel
        ControlPanelWindow* panel = app.controlPanel();
        ASSERT_TRUE(panel->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        WindowFrameAutosave* autosave = app.controlPanelController()->frameAutosave();
        waitUntil([&] { return !autosave->hasPendingSave(); }, 2000);

        const QRect moved(panel->pos() + QPoint(41, 17), panel->size());
        panel->move(moved.topLeft());
        ASSERT_TRUE(waitUntil([&] { return autosave->hasPendingSave(); }, 2000));
        ASSERT_NE(autosave->savedFrame(), moved);

        QTimer::singleShot(0, [signalNumber] { ::kill(::getpid(), signalNumber); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the signal did not end the program";
        DefaultsStore onDisk(sharedDefaults().filePath());
        EXPECT_EQ(WindowFrameAutosave::parse(
                      onDisk.stringValue(QStringLiteral("ControlPanelWindowFrame")).value_or(QString())),
                  moved);
    }
}
