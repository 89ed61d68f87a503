#pragma once

#include "Platform/PlatformServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <QMutex>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

// Test doubles of the platform layers. Each records what it was asked and answers what the test set up.

class FakeBookmarkProvider : public BookmarkProvider {
public:
    // Bookmark data is "bm:" + the folder's URL; `broken` data fails to resolve, `staleUrls` resolve stale.
    std::optional<QByteArray> create(const QUrl& folder, QString* error) override
    {
        if (failCreate.contains(folder.toString())) {
            if (error)
                *error = QStringLiteral("cannot record");
            return std::nullopt;
        }
        return QByteArray("bm:") + folder.toString().toUtf8();
    }
    BookmarkResolution resolve(const QByteArray& data) override
    {
        QMutexLocker lock(&mutex);
        ++resolveCalls;
        if (!data.startsWith("bm:"))
            return {false, {}, false, QStringLiteral("unreadable bookmark")};
        const QUrl url(QString::fromUtf8(data.mid(3)));
        if (goneUrls.contains(url.toString()))
            return {false, {}, false, QStringLiteral("folder is gone")};
        return {true, url, staleUrls.contains(url.toString()), {}};
    }
    bool startAccess(const QUrl& folder) override
    {
        QMutexLocker lock(&mutex);
        if (denyAccess.contains(folder.toString()))
            return false;
        ++openAccesses;
        started.append(folder.toString());
        return true;
    }
    void stopAccess(const QUrl& folder) override
    {
        QMutexLocker lock(&mutex);
        --openAccesses;
        stopped.append(folder.toString());
    }

    QStringList failCreate, goneUrls, staleUrls, denyAccess, started, stopped;
    int openAccesses = 0;
    int resolveCalls = 0;
    QMutex mutex; // a transfer copies small files from several threads
};

class FakeFileChooser : public FileChooser {
public:
    using FileChooser::chooseFolder;
    void chooseFolder(const FolderChoice& choice, std::function<void(std::optional<QUrl>)> done) override
    {
        ++folderRequests;
        lastFolderChoice = choice;
        pendingFolder = std::move(done);
    }
    void chooseSaveLocation(const SaveChoice& choice, std::function<void(std::optional<QString>)> done) override
    {
        lastSaveChoice = choice;
        lastSuggestedName = choice.suggestedName;
        pendingSave = std::move(done);
    }
    // Answers the open request (nullopt = cancel).
    void answerFolder(std::optional<QUrl> url)
    {
        auto done = std::move(pendingFolder);
        pendingFolder = nullptr;
        if (done)
            done(std::move(url));
    }
    void answerSave(std::optional<QString> path)
    {
        auto done = std::move(pendingSave);
        pendingSave = nullptr;
        if (done)
            done(std::move(path));
    }

    int folderRequests = 0;
    QString lastSuggestedName;
    SaveChoice lastSaveChoice;
    FolderChoice lastFolderChoice;
    std::function<void(std::optional<QUrl>)> pendingFolder;
    std::function<void(std::optional<QString>)> pendingSave;
};

class FakeFileManager : public FileManagerRevealer {
public:
    void revealItems(const QList<QUrl>& items) override { revealed.append(items); }
    void showFolder(const QUrl& folder) override { shown.append(folder); }
    QList<QUrl> revealed, shown;
};

class FakeSoundPlayer : public SoundPlayer {
public:
    void play(const QString& name) override { played.append(name); }
    QStringList played;
};

class FakeUpdater : public Updater {
public:
    void setAutomaticallyChecksForUpdates(bool automatic) override
    {
        m_automatic = automatic;
        ++automaticWrites;
    }
    bool automaticallyChecksForUpdates() const override { return m_automatic; }
    void checkForUpdates() override { ++checks; }
    // Ends a check (or an automatic one) as the feed would.
    void finish(const UpdateCheckOutcome& outcome) { Q_EMIT checkFinished(outcome); }
    int checks = 0;
    int automaticWrites = 0;

private:
    bool m_automatic = false;
};

class FakeAnalyticsClient : public AnalyticsClient {
public:
    void start() override { ++starts; }
    void send(const QString& event) override { events.append(event); }
    int starts = 0;
    QStringList events;
};

class FakeLoginItem : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on, QString* error) override
    {
        if (failWith.isEmpty()) {
            enabled = on;
            return true;
        }
        if (error)
            *error = failWith;
        return false;
    }
    bool enabled = false;
    QString failWith;
};

// Hands out guards and keeps the data source of the newest one.
class FakeDragRequestGuards : public DragRequestGuards {
public:
    std::unique_ptr<DragRequestGuard> install(DataSource data) override
    {
        ++installs;
        source = std::move(data);
        return std::make_unique<DragRequestGuard>();
    }

    int installs = 0;
    DataSource source;
};

// Says how the last drop finished when a test reports it; until then it reports nothing. With `reportAtOnce` set,
// every drop is reported at once with that answer.
class FakeDropFinishReports : public DropFinishReports {
public:
    void dragStarting() override { ++dragsStarting; }
    void droppedInside() override {}
    void awaitLastDrop(QObject* context, std::function<void(bool failed)> done) override
    {
        if (reportAtOnce) {
            done(*reportAtOnce);
            return;
        }
        waiting.append({context, std::move(done)});
    }
    // Reports `failed` to everything waiting whose context still lives.
    void report(bool failed)
    {
        const auto waiters = std::exchange(waiting, {});
        for (const auto& [context, done] : waiters)
            if (context)
                done(failed);
    }

    std::optional<bool> reportAtOnce = false;
    int dragsStarting = 0;
    QList<std::pair<QPointer<QObject>, std::function<void(bool)>>> waiting;
};

class FakeGlobalInputMonitor : public GlobalInputMonitor {
public:
    bool start() override { return running = true; }
    void stop() override { running = false; }
    QPoint pointerPosition() const override { return pointer; }
    bool leftButtonHeld() const override { return leftHeld; }
    bool controlHeld() const override { return control; }
    std::optional<Qt::KeyboardModifiers> modifiersAtButtonRelease() override { return modifiersAtRelease; }
    int dragChangeCount() const override { return changeCount; }
    // Answers at once with `offersFiles`, or, with `answerLater`, when the test calls answerFileUrls().
    void requestDragOffersFileUrls(int count) override
    {
        fileUrlRequests.append(count);
        if (!answerLater)
            Q_EMIT dragOffersFileUrlsAnswered(count, offersFiles);
    }
    void answerFileUrls(int count, bool offers) { Q_EMIT dragOffersFileUrlsAnswered(count, offers); }
    // Emits the signals as the desktop would.
    void drag(const QPoint& p)
    {
        pointer = p;
        leftHeld = true;
        Q_EMIT leftMouseDragged(p);
    }
    void release(const QPoint& p)
    {
        pointer = p;
        leftHeld = false;
        Q_EMIT leftMouseUp(p);
    }
    // A new drag starts somewhere on the desktop.
    void newDrag(bool withFiles)
    {
        ++changeCount;
        offersFiles = withFiles;
    }

    bool running = false;
    QPoint pointer;
    bool leftHeld = false;
    bool control = false;
    std::optional<Qt::KeyboardModifiers> modifiersAtRelease;
    int changeCount = 0;
    bool offersFiles = false;
    bool answerLater = false;
    QList<int> fileUrlRequests;
};

class FakeGlobalShortcut : public GlobalShortcut {
public:
    QKeySequence shortcut() const override { return m_sequence; }
    bool setShortcut(const QKeySequence& sequence, QString* error) override
    {
        if (!failWith.isEmpty()) {
            if (error)
                *error = failWith;
            return false;
        }
        m_sequence = sequence;
        Q_EMIT shortcutChanged(sequence);
        return true;
    }
    QString problem() const override { return m_problem; }
    void setProblem(const QString& problem)
    {
        m_problem = problem;
        if (!problem.isEmpty())
            Q_EMIT registrationFailed(m_sequence, problem);
    }
    void press() { Q_EMIT activated(); }
    QString failWith;

private:
    QKeySequence m_sequence;
    QString m_problem;
};

class FakeWindowHints : public WindowHints {
public:
    void showOnAllDesktops(quintptr windowId) override { stickyWindows.append(windowId); }
    bool isCompositing() const override { return compositing; }
    // The windows in the order of `stacked` (the lowest first), those it does not name left out; without it, as given.
    QList<quintptr> stackingOrder(const QList<quintptr>& windowIds) const override
    {
        if (stacked.isEmpty())
            return windowIds;
        QList<quintptr> order;
        for (const quintptr id : stacked)
            if (windowIds.contains(id))
                order.append(id);
        return order;
    }
    bool compositing = true;
    QList<quintptr> stacked;
    void switchDesktop() { Q_EMIT currentDesktopChanged(); }
    QList<quintptr> stickyWindows;
};

// Records each launch instead of starting a process; `failWith` makes the launch fail with that text.
class FakeScriptLauncher : public ScriptLauncher {
public:
    struct Launch {
        QString program;
        QStringList arguments;
    };
    bool launch(const QString& program, const QStringList& arguments, QString* error) override
    {
        launches.append({program, arguments});
        if (failWith.isEmpty())
            return true;
        if (error)
            *error = failWith;
        return false;
    }
    QList<Launch> launches;
    QString failWith;
};

class FakeUserNotifier : public UserNotifier {
public:
    struct Notification {
        QString summary;
        QString body;
    };
    void notify(const QString& summary, const QString& body) override { notifications.append({summary, body}); }
    QList<Notification> notifications;
};

// Announces the drag a test says comes in from another program; nothing until then.
class FakeIncomingDrags : public IncomingDrags {
public:
    std::optional<Announcement> current() const override { return announced; }
    // Another program's drag comes in, offering `formats`. Counted across the fakes of the whole test program, as a
    // drag is never the one before it.
    void enter(const QStringList& formats)
    {
        static quint64 serial = 0;
        announced = Announcement{++serial, formats};
    }
    void leave() { announced.reset(); }

    std::optional<Announcement> announced;
};

class FakeTerminationRequests : public TerminationRequests {
public:
    // As the platform does when a signal arrives.
    void request(int signalNumber) { Q_EMIT requested(signalNumber); }
};

// Installs a fresh fake of every platform layer for the lifetime of the object and restores the previous set.
class ScopedFakePlatform {
public:
    ScopedFakePlatform() : m_saved(platform())
    {
        PlatformServices& p = platform();
        p.bookmarks = bookmarks;
        p.globalInput = globalInput;
        p.globalShortcut = globalShortcut;
        p.fileChooser = fileChooser;
        p.fileManager = fileManager;
        p.sound = sound;
        p.updater = updater;
        p.analytics = analytics;
        p.loginItem = loginItem;
        p.windowHints = windowHints;
        p.scriptLauncher = scriptLauncher;
        p.notifier = notifier;
        p.termination = termination;
        p.dragRequestGuards = dragRequestGuards;
        p.dropFinishReports = dropFinishReports;
        p.incomingDrags = incomingDrags;
    }
    ~ScopedFakePlatform() { platform() = m_saved; }

    std::shared_ptr<FakeBookmarkProvider> bookmarks = std::make_shared<FakeBookmarkProvider>();
    std::shared_ptr<FakeGlobalInputMonitor> globalInput = std::make_shared<FakeGlobalInputMonitor>();
    std::shared_ptr<FakeGlobalShortcut> globalShortcut = std::make_shared<FakeGlobalShortcut>();
    std::shared_ptr<FakeFileChooser> fileChooser = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeFileManager> fileManager = std::make_shared<FakeFileManager>();
    std::shared_ptr<FakeSoundPlayer> sound = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
    std::shared_ptr<FakeAnalyticsClient> analytics = std::make_shared<FakeAnalyticsClient>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeWindowHints> windowHints = std::make_shared<FakeWindowHints>();
    std::shared_ptr<FakeScriptLauncher> scriptLauncher = std::make_shared<FakeScriptLauncher>();
    std::shared_ptr<FakeUserNotifier> notifier = std::make_shared<FakeUserNotifier>();
    std::shared_ptr<FakeTerminationRequests> termination = std::make_shared<FakeTerminationRequests>();
    std::shared_ptr<FakeDragRequestGuards> dragRequestGuards = std::make_shared<FakeDragRequestGuards>();
    std::shared_ptr<FakeDropFinishReports> dropFinishReports = std::make_shared<FakeDropFinishReports>();
    std::shared_ptr<FakeIncomingDrags> incomingDrags = std::make_shared<FakeIncomingDrags>();

private:
    PlatformServices m_saved;
};
