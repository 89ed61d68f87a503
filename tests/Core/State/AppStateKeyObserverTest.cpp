#include "Root/AppStateFixture.h"

#include "Core/Interaction/DropPayload.h"
#include "Core/State/AppStateKeyObserver.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Transfer/TransferWorker.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// A window that notes the key presses that reach it.
class RecordingWindow : public QWindow {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

class KeyObserverTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        SetBuilder set;
        left = set.shelf(0, 0);
        right = set.shelf(1, 0);
        set.store(1);
        state->loadSet(1);
        settle();
        state->setControlPanelHider([this] { ++hides; });
        window.create();
    }

    // Presses one key on the window as the desktop delivers it; answers whether the window saw it.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scanCode = 0)
    {
        window.keys.clear();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
        QCoreApplication::sendEvent(&window, &event);
        return !window.keys.isEmpty();
    }

    RecordingWindow window;
    Tile left, right;
    int hides = 0;
};

} // namespace

TEST_F(KeyObserverTest, KeysActOnlyWhileThePanelIsActiveAndByLayoutMode)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool panelActive, layoutMode;
        bool passedOn;
        int set; // the set on screen afterwards
        bool layoutModeAfter;
        bool focusOnRight; // the focus moved from the left tile to the right one
        int hides;
        int settingsPosts;
    };
    const auto none = Qt::NoModifier;
    const Case cases[] = {
        // Panel not active: every key reaches the window unchanged.
        {Qt::Key_2, none, false, false, true, 1, false, false, 0, 0},
        {Qt::Key_Escape, none, false, false, true, 1, false, false, 0, 0},
        {Qt::Key_V, Qt::ControlModifier, false, false, true, 1, false, false, 0, 0},
        {Qt::Key_E, none, false, false, true, 1, false, false, 0, 0},
        // Layout mode: only Escape is taken, and it only leaves layout mode.
        {Qt::Key_Escape, none, true, true, false, 1, false, false, 0, 0},
        {Qt::Key_E, none, true, true, true, 1, true, false, 0, 0},
        {Qt::Key_S, none, true, true, true, 1, true, false, 0, 0},
        {Qt::Key_3, none, true, true, true, 1, true, false, 0, 0},
        {Qt::Key_Right, none, true, true, true, 1, true, false, 0, 0},
        // Normal mode.
        {Qt::Key_Escape, none, true, false, true, 1, false, false, 1, 0},
        {Qt::Key_E, none, true, false, false, 1, true, false, 0, 0},
        {Qt::Key_S, none, true, false, false, 1, false, false, 0, 1},
        {Qt::Key_A, none, true, false, false, 4, false, false, 0, 0},
        {Qt::Key_A, Qt::ShiftModifier, true, false, false, 4, false, false, 0, 0},
        {Qt::Key_D, Qt::AltModifier, true, false, false, 2, false, false, 0, 0},
        {Qt::Key_2, Qt::ControlModifier, true, false, false, 2, false, false, 0, 0},
        {Qt::Key_4, none, true, false, false, 4, false, false, 0, 0},
        {Qt::Key_Right, none, true, false, false, 1, false, true, 0, 0},
        {Qt::Key_Up, none, true, false, false, 1, false, false, 0, 0},
        {Qt::Key_V, none, true, false, true, 1, false, false, 0, 0},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, true, false, false, 1, false, false, 0, 0},
        {Qt::Key_Q, none, true, false, true, 1, false, false, 0, 0},
    };
    int settingsPosts = 0;
    NotificationCenter::shared().observe(Notifications::openSettings, state.get(),
                                         [&](const QVariant&) { ++settingsPosts; });
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    for (const Case& c : cases) {
        const QString name = QStringLiteral("key %1 mods %2 active %3 layout %4")
                                 .arg(c.key, 0, 16)
                                 .arg(c.modifiers.toInt(), 0, 16)
                                 .arg(c.panelActive)
                                 .arg(c.layoutMode);
        state->loadSet(1);
        state->setControlPanelIsKey(c.panelActive);
        c.layoutMode ? state->enterLayoutMode() : state->leaveLayoutMode();
        hides = 0;
        settingsPosts = 0;

        EXPECT_EQ(press(c.key, c.modifiers), c.passedOn) << qPrintable(name);
        EXPECT_EQ(state->dataModel()->set(), c.set) << qPrintable(name);
        EXPECT_EQ(state->controlPanelState()->layoutMode(), c.layoutModeAfter) << qPrintable(name);
        if (c.set == 1) { // the other sets are empty
            EXPECT_EQ(state->focusedTileId(), c.focusOnRight ? right.id : left.id) << qPrintable(name);
        }
        EXPECT_EQ(hides, c.hides) << qPrintable(name);
        EXPECT_EQ(settingsPosts, c.settingsPosts) << qPrintable(name);
        EXPECT_TRUE(state->transferJobs()->transferWorkers().isEmpty()) << qPrintable(name);
    }
}

TEST_F(KeyObserverTest, KeysAreTakenByTheirPlaceOnTheKeyboard)
{
    state->setControlPanelIsKey(true);
    // On a French layout the key in the place of A types Q: it still goes to the previous set.
    EXPECT_FALSE(press(Qt::Key_Q, Qt::NoModifier, 38));
    EXPECT_EQ(state->dataModel()->set(), 4);
    // And the key that types A there (in the place of Q) is no command.
    EXPECT_TRUE(press(Qt::Key_A, Qt::NoModifier, 24));
    EXPECT_EQ(state->dataModel()->set(), 4);
    // Ctrl with the key in the place of V pastes whatever it types.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_FALSE(press(Qt::Key_Q, Qt::ControlModifier, 55));
}

TEST_F(KeyObserverTest, EachPressIsAnsweredOnceAlthoughItTravelsThroughSeveralReceivers)
{
    state->setControlPanelIsKey(true);
    QObject child;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    // A press that reaches an object that is no window (on its way through a window's widgets) is left alone.
    QCoreApplication::sendEvent(&child, &event);
    EXPECT_EQ(state->dataModel()->set(), 1);
    press(Qt::Key_D);
    EXPECT_EQ(state->dataModel()->set(), 2);
}

// An open menu or popover has the keyboard, while the panel stays the active window that sees each key first: its
// Escape closes the menu and leaves the panel, its arrows move in the menu. With the menu gone Escape hides the panel.
TEST_F(KeyObserverTest, AnOpenMenuTakesItsKeysAndOnlyTheNextEscapeHidesThePanel)
{
    state->setControlPanelIsKey(true);
    QWindow menu;
    menu.setFlags(Qt::Popup);
    menu.resize(100, 100);
    menu.show();
    for (const int key : {Qt::Key_Escape, Qt::Key_Right, Qt::Key_D, Qt::Key_E})
        EXPECT_TRUE(press(key)) << key;
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(state->focusedTileId(), left.id);
    EXPECT_EQ(state->dataModel()->set(), 1);
    EXPECT_FALSE(state->controlPanelState()->layoutMode());

    menu.hide();
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(hides, 1);
}

namespace {

class PasteTest : public KeyObserverTest {
protected:
    void SetUp() override
    {
        KeyObserverTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        target = temp.filePath("Target");
        ASSERT_TRUE(QDir().mkpath(target));
        Sandbox::shared().storeBookmark(folderUrl(target));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QFile f(temp.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("contents of ") + name);
            sources.append(QUrl::fromLocalFile(f.fileName()));
        }
        SetBuilder set;
        folderTile = set.folder(folderUrl(target), 0, 0);
        shelfTile = set.shelf(1, 0);
        scriptTile = set.script(2, 0);
        set.store(1);
        state->loadSet(1);
        state->setControlPanelIsKey(true);
        // The kinds take the pastes, as the application hands them over.
        registerTileRenderers(renderers);
        deliverPastesThrough(renderers, *state);
    }
    void TearDown() override
    {
        // A copy still running reads the temporary folder and writes to the state: let it end before both go.
        waitUntil([this] {
            for (TransferWorker* worker : state->transferJobs()->transferWorkers())
                if (worker->status() != TransferWorkerStatus::Finished)
                    return false;
            return true;
        });
        KeyObserverTest::TearDown();
    }
    void pasteUrls(const QList<QUrl>& urls)
    {
        auto* data = new QMimeData;
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
        state->setFocusedTileId(focused);
        EXPECT_FALSE(press(Qt::Key_V, Qt::ControlModifier)) << "Ctrl-V is always taken";
    }

    TileRendererRegistry renderers;
    QTemporaryDir temp;
    QString target;
    QList<QUrl> sources;
    Tile folderTile, shelfTile, scriptTile;
    std::optional<QUuid> focused;
};

} // namespace

TEST_F(PasteTest, IntoAFolderEachFileBecomesACopyJobOfItsOwn)
{
    focused = folderTile.id;
    pasteUrls(sources);
    const FolderTilePtr record = state->dataModel()->folderTiles().value(0);
    ASSERT_EQ(state->transferJobs()->transferWorkers().size(), 3);
    for (TransferWorker* worker : state->transferJobs()->transferWorkers()) {
        EXPECT_EQ(state->transferJobs()->transferWorkerSources().value(worker->id()), record->id())
            << "the record's id, not the tile's";
    }
    ASSERT_TRUE(waitUntil([&] {
        for (TransferWorker* worker : state->transferJobs()->transferWorkers())
            if (worker->status() != TransferWorkerStatus::Finished)
                return false;
        return true;
    }));
    for (TransferWorker* worker : state->transferJobs()->transferWorkers())
        EXPECT_EQ(worker->result(), TransferWorkerResult::Done);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_TRUE(QFileInfo::exists(target + "/" + name)) << name;
    for (const QUrl& source : sources)
        EXPECT_TRUE(QFileInfo::exists(source.toLocalFile())) << "a paste copies";
}

TEST_F(PasteTest, JobsAreAppendedAfterEarlierOnes)
{
    focused = folderTile.id;
    pasteUrls({sources[0]});
    TransferWorker* first = state->transferJobs()->transferWorkers().value(0);
    pasteUrls({sources[1]});
    ASSERT_EQ(state->transferJobs()->transferWorkers().size(), 2);
    EXPECT_EQ(state->transferJobs()->transferWorkers().first(), first);
}

TEST_F(PasteTest, IntoAShelfEachFileIsAddedOnItsOwnAndNeverTwice)
{
    focused = shelfTile.id;
    const ShelfTilePtr shelf = state->dataModel()->stashTiles().value(0);
    QSignalSpy changes(shelf.data(), &ShelfTile::stashedFilesChanged);
    pasteUrls(sources);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(shelf->stashedFiles(), sources);
    pasteUrls({sources[1]});
    EXPECT_EQ(shelf->stashedFiles(), sources);
    EXPECT_FALSE(shelf->urlsAddedTwice()) << "a paste shows no duplicate warning";
    EXPECT_TRUE(state->transferJobs()->transferWorkers().isEmpty());
}

TEST_F(PasteTest, WhatIsNoExistingLocalFileIsSkipped)
{
    focused = shelfTile.id;
    const ShelfTilePtr shelf = state->dataModel()->stashTiles().value(0);
    const QUrl folderWithSlash = folderUrl(target);
    pasteUrls({QUrl("https://example.org/a.txt"), QUrl::fromLocalFile(temp.filePath("missing.txt")),
               QUrl("file:relative/a.txt"), folderWithSlash, sources[0]});
    // The folder is taken without its trailing "/", as every source is.
    EXPECT_EQ(shelf->stashedFiles(), (QList<QUrl>{QUrl::fromLocalFile(target), sources[0]}));
}

// A paste reads files as a drop does: a file URL naming another host is no local file, even where "//host/path"
// happens to name one here.
TEST_F(PasteTest, AFileUrlWithAHostIsSkippedAsADropSkipsIt)
{
    focused = shelfTile.id;
    const ShelfTilePtr shelf = state->dataModel()->stashTiles().value(0);
    const QStringList parts = sources[1].path().split('/', Qt::SkipEmptyParts);
    QUrl withHost;
    withHost.setScheme("file");
    withHost.setHost(parts.first());
    withHost.setPath('/' + parts.mid(1).join('/'));
    ASSERT_TRUE(QFileInfo::exists(withHost.toLocalFile())) << "the fixture: the host's path names a file here";
    QMimeData dragged;
    dragged.setUrls({withHost});
    DragOffer drag;
    drag.mime = &dragged;
    ASSERT_TRUE(localFileUrls(drag).isEmpty()) << "a drop refuses it";
    pasteUrls({withHost, sources[0]});
    EXPECT_EQ(shelf->stashedFiles(), QList<QUrl>{sources[0]});
}

TEST_F(PasteTest, NothingHappensWithoutAFolderOrShelfInFocus)
{
    for (const std::optional<QUuid>& id :
         {std::optional<QUuid>(scriptTile.id), std::optional<QUuid>(), std::optional<QUuid>(newUuid())}) {
        focused = id;
        pasteUrls(sources);
    }
    EXPECT_TRUE(state->transferJobs()->transferWorkers().isEmpty());
    EXPECT_TRUE(state->dataModel()->stashTiles().value(0)->stashedFiles().isEmpty());
}

TEST_F(PasteTest, AClipboardWithTextOnlyIsTakenAndDoesNothing)
{
    focused = folderTile.id;
    QGuiApplication::clipboard()->setText(sources[0].toLocalFile());
    state->setFocusedTileId(focused);
    EXPECT_FALSE(press(Qt::Key_V, Qt::ControlModifier));
    EXPECT_TRUE(state->transferJobs()->transferWorkers().isEmpty());
}
