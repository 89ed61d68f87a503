/*
 * Gives the earlier panels' tests a temporary folder tree, an application state and an environment
 * whose time, pointer and modifier keys are plain fields. SetUp connects these through lambdas or
 * pointers, so a test can change a field after a panel has been built and the panel sees the new
 * value. Folders and files are created on the real disk, and panel notifications collect in a
 * list. A fixture that overrides SetUp has to call this one before using the environment.
 */
#pragma once

#include "Legacy/DirectoryPanelEnvironment.h"
#include "Model/FolderTile.h"
#include "Model/Settings.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "Root/AppState.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferWorker.h"
#include "fakes/FakeInteraction.h"
#include "fakes/FakePlatform.h"
#include "support/CapturingSink.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A favourite folder on disk, its record, the application state that takes the transfer jobs, and an environment
// with a hand-driven clock, pointer and keyboard.
class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The defaults are shared by the whole process, so they are cleared before and after each
        // test to keep settings from leaking.
        sharedDefaults().clear();
        state.setStartBackgroundUpdate(false);
        record = FolderTilePtr::create(QUuid::createUuid(), QUuid::createUuid(), folder("fav"));
        env.appState = &state;
        env.fileSystem = &realListingFileSystem();
        env.firstScreenWidth = [] { return 1920; };
        env.pointer = [this] { return pointer; };
        env.time = &clock;
        env.modifiers = [this] { return modifiers; };
        // Discards lines logged so far, so that a test reads only its own.
        CapturingSink::shared().take();
        // The state is the connection's context: the shared centre outlives the fixture, and the
        // connection has to end with it.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &state,
                         [this](const QString& name, const QVariant&) {
                             if (name.startsWith(QLatin1String("panel.")))
                                 posted << name;
                         });
    }
    void TearDown() override { sharedDefaults().clear(); }

    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    // Creates the folder as a side effect, so using it inside an expectation also makes the folder
    // exist.
    QUrl folder(const QString& rel) const
    {
        QDir().mkpath(path(rel));
        return QUrl::fromLocalFile(path(rel) + QLatin1Char('/'));
    }
    QUrl file(const QString& rel)
    {
        QFile f(path(rel));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return QUrl::fromLocalFile(path(rel));
    }
    static std::unique_ptr<QMimeData> mime(const QList<QUrl>& urls)
    {
        auto m = std::make_unique<QMimeData>();
        m->setUrls(urls);
        return m;
    }
    // Waits for every transfer job to end.
    bool transfersFinished()
    {
        return waitUntil([this] {
            // A worker that stops in any status but Finished keeps this false; an empty list
            // counts as finished.
            for (const TransferWorker* w : state.transferJobs()->transferWorkers())
                if (w->status() != TransferWorkerStatus::Finished)
                    return false;
            return true;
        });
    }

    // Members are built in order, so the fakes are in place before AppState is constructed and
    // outlive it.
    ScopedFakePlatform fakes;
    QTemporaryDir dir;
    AppState state;
    FolderTilePtr record;
    FakeClock clock;
    QPointF pointer{-1000, -1000};
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    DirectoryPanelEnvironment env;
    QStringList posted; // the earlier panels' notifications
};
