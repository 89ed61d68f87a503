#include "Root/AppStateFixture.h"

#include "Core/State/DragWatcher.h"
#include "Model/ActionPanelState.h"
#include "Platform/LogStore.h"
#include "Platform/NotificationCenter.h"
#include "fakes/FakeInteraction.h"

#include <QMouseEvent>
#include <QWindow>

namespace {

// The panels as the drag watcher sees them: calls are recorded in order, and the action panel's state follows
// what a real panel manager would write.
class DragWatcherTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        DragWatcher::Environment actions;
        actions.showActionPanel = [this](const QRectF& anchor, std::optional<Area> area) {
            calls << QStringLiteral("show");
            anchors << anchor;
            if (area)
                state->actionPanelState()->setPanelWindowVisibleOverTab(true);
            else
                state->actionPanelState()->setPanelWindowVisible(true);
        };
        actions.hideActionPanel = [this] {
            calls << QStringLiteral("hide");
            state->actionPanelState()->setPanelWindowVisible(false);
            state->actionPanelState()->setPanelWindowVisibleOverTab(false);
        };
        actions.closeDirectoryMenu = [this] { calls << QStringLiteral("closeMenu"); };
        actions.releaseDirectoryMenu = [this] { calls << QStringLiteral("releaseMenu"); };
        actions.controlPanelVisible = [this] { return controlPanelVisible; };
        actions.showControlPanel = [this] {
            calls << QStringLiteral("showControlPanel");
            controlPanelVisible = true;
        };
        state->setControlPanelHider([this] {
            calls << QStringLiteral("hideControlPanel");
            controlPanelVisible = false;
        });
        m_watcher = std::make_unique<DragWatcher>(*state, actions, clock);
        m_watcher->start();
    }
    void TearDown() override
    {
        m_watcher.reset();
        AppStateTest::TearDown();
    }

    DragWatcher* watcher() const { return m_watcher.get(); }
    FakeGlobalInputMonitor& input() { return *fakes.globalInput; }
    void storeShowUsing(int value) { sharedDefaults().setValue(QStringLiteral("showActionPanelUsing"), value); }

    FakeClock clock;
    QStringList calls;
    QList<QRectF> anchors;
    bool controlPanelVisible = false;
    std::unique_ptr<DragWatcher> m_watcher;
};

TEST_F(DragWatcherTest, TheSettingControlAndFileDragDecideWhatADragDoes)
{
    struct Case {
        std::optional<int> showUsing; // nothing: never stored
        bool control;
        bool files;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {std::nullopt, true, false},
        {std::nullopt, false, true},
        {std::nullopt, true, true},
        {0, false, false},
        {0, true, false},
        {0, false, true},
        {0, true, true},
        {1, false, false},
        {1, true, false},
        {1, false, true},
        {1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.showUsing ? std::to_string(*c.showUsing) : "nothing")
                                        << ", control " << c.control << ", files " << c.files);
        sharedDefaults().remove(QStringLiteral("showActionPanelUsing"));
        if (c.showUsing)
            storeShowUsing(*c.showUsing);
        state->setDragging(false);
        state->actionPanelState()->setPanelWindowVisible(false);
        calls.clear();

        input().newDrag(c.files);
        input().control = c.control;
        input().drag({300, 200});

        // A file drag is noted whatever the setting; Control opens the panel under the pointer only with 1
        // stored, and also for a drag without files.
        EXPECT_EQ(state->dragging(), c.files);
        EXPECT_EQ(state->changeCount(), input().changeCount);
        const bool opens = c.showUsing == 1 && c.control;
        EXPECT_EQ(calls, opens ? QStringList{"show"} : QStringList{});
        if (opens) {
            EXPECT_TRUE(anchors.last().isNull());
        }
    }
}

TEST_F(DragWatcherTest, ReleasingControlHidesThePanelUnderThePointerAndPressingItShowsItAgain)
{
    storeShowUsing(1);
    input().newDrag(true);
    input().control = true;
    input().drag({10, 10});
    input().drag({12, 10}); // already open: not shown again
    input().control = false;
    input().drag({14, 10});
    input().drag({16, 10});
    input().control = true;
    input().drag({18, 10});
    EXPECT_EQ(calls, (QStringList{"show", "hide", "show"}));
}

TEST_F(DragWatcherTest, APanelOpenOverATabFollowsThePointerWhileControlIsHeld)
{
    storeShowUsing(1);
    watcher()->environment().showActionPanel(QRectF(0, 160, 4, 40), Area::left);
    calls.clear();

    input().control = false;
    input().drag({100, 100}); // over a tab, releasing Control hides nothing
    input().control = true;
    input().drag({110, 100});
    input().drag({120, 100});
    EXPECT_EQ(calls, (QStringList{"show", "show"}));
    EXPECT_TRUE(anchors.last().isNull());
}

TEST_F(DragWatcherTest, AMouseUpEndsTheDragAndHidesThePanelAMomentLater)
{
    storeShowUsing(1);
    input().newDrag(true);
    input().control = true;
    input().drag({10, 10});
    ASSERT_TRUE(state->dragging());
    calls.clear();

    input().release({10, 10});
    clock.advance(99);
    EXPECT_TRUE(state->dragging());
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1);
    EXPECT_FALSE(state->dragging());
    EXPECT_EQ(calls, QStringList{"hide"});

    // Nothing to end and no panel open: nothing happens later.
    calls.clear();
    input().release({10, 10});
    clock.advance(1000);
    EXPECT_FALSE(state->dragging());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DragWatcherTest, ALocalMouseUpAlsoClosesAndReleasesTheSubfolderMenu)
{
    watcher()->environment().showActionPanel(QRectF(0, 160, 4, 40), Area::right);
    calls.clear();
    QWindow window;
    const QPointF at(5, 5);
    QMouseEvent rightUp(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &rightUp);
    clock.advance(1000);
    EXPECT_TRUE(calls.isEmpty());

    QMouseEvent leftUp(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &leftUp);
    clock.advance(99);
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1);
    EXPECT_EQ(calls, (QStringList{"hide", "closeMenu", "releaseMenu"}));

    // The same release seen by the global monitor and then by the window: each runs its own actions, on time.
    watcher()->environment().showActionPanel(QRectF(0, 160, 4, 40), Area::right);
    calls.clear();
    input().release({5, 5});
    clock.advance(50);
    QCoreApplication::sendEvent(&window, &leftUp);
    clock.advance(50);
    EXPECT_EQ(calls, QStringList{"hide"});
    clock.advance(50);
    EXPECT_EQ(calls, (QStringList{"hide", "hide", "closeMenu", "releaseMenu"}));
}

TEST_F(DragWatcherTest, OneDragIsAskedAboutFilesOnceAndLateAnswersOfOlderDragsChangeNothing)
{
    input().answerLater = true;
    input().newDrag(false);
    input().drag({1, 1});
    input().drag({2, 1});
    input().answerFileUrls(input().changeCount, false);
    input().drag({3, 1});
    EXPECT_EQ(input().fileUrlRequests, QList<int>{input().changeCount});
    EXPECT_FALSE(state->dragging());

    // A second drag is asked about; the first drag's answer arriving now is stale.
    const int first = input().changeCount;
    input().newDrag(true);
    input().drag({4, 1});
    input().answerFileUrls(first, true);
    EXPECT_FALSE(state->dragging());
    input().answerFileUrls(input().changeCount, true);
    EXPECT_TRUE(state->dragging());
    // While a file drag is noted, the drag source is not asked again, even for a newer drag.
    input().newDrag(true);
    input().drag({5, 1});
    EXPECT_EQ(input().fileUrlRequests.size(), 2);
}

TEST_F(DragWatcherTest, AnAnswerArrivingAfterTheReleaseChangesNothing)
{
    input().answerLater = true;
    input().newDrag(true);
    input().drag({1, 1});
    input().release({1, 1}); // the drag source answers only now
    input().answerFileUrls(input().changeCount, true);
    clock.advance(1000);
    EXPECT_FALSE(state->dragging());

    // The next drag is asked afresh and its own answer counts.
    input().newDrag(true);
    input().drag({2, 1});
    input().answerFileUrls(input().changeCount, true);
    EXPECT_TRUE(state->dragging());
}

TEST_F(DragWatcherTest, TheShortcutTogglesTheControlPanel)
{
    fakes.globalShortcut->press();
    fakes.globalShortcut->press();
    fakes.globalShortcut->press();
    EXPECT_EQ(calls, (QStringList{"showControlPanel", "hideControlPanel", "showControlPanel"}));

    // Without a control panel the shortcut does nothing.
    m_watcher = std::make_unique<DragWatcher>(*state);
    m_watcher->start();
    calls.clear();
    fakes.globalShortcut->press();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DragWatcherTest, TheInternalDragEndClearsDraggingAtOnce)
{
    LogStore::shared().clear();
    state->setDragging(true);
    NotificationCenter::shared().post(Notifications::internalDragEnded);
    EXPECT_FALSE(state->dragging());
    int lines = 0;
    for (const auto& entry : LogStore::shared().entries())
        lines += entry.message.contains("internal drag ended notification received in AppState");
    EXPECT_EQ(lines, 1);
}

// A drag cancelled over the program (Escape, the button still held) is over: the subfolder menu it opened closes at
// once, not at a later mouse-up, and only while watching.
TEST_F(DragWatcherTest, ADragCancelledOverTheProgramClosesItsMenusAtOnce)
{
    state->setDragging(true);
    NotificationCenter::shared().post(Notifications::dragCancelled);
    EXPECT_EQ(calls, (QStringList{"closeMenu", "releaseMenu"}));
    EXPECT_FALSE(state->dragging());

    calls.clear();
    watcher()->stop();
    NotificationCenter::shared().post(Notifications::dragCancelled);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DragWatcherTest, StoppedWatchingIgnoresDragsButKeepsTheShortcut)
{
    storeShowUsing(1);
    watcher()->stop();
    input().newDrag(true);
    input().control = true;
    input().drag({1, 1});
    EXPECT_FALSE(state->dragging());
    fakes.globalShortcut->press();
    EXPECT_EQ(calls, QStringList{"showControlPanel"});
}

} // namespace
