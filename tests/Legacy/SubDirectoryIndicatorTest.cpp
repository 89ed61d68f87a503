// The earlier folder-tile overlay: the hover and press rules that open the directory panels, the click, the drop.
#include "Legacy/SubDirectoryIndicator.h"
#include "Legacy/DirectoryPanel.h"
#include "Legacy/LegacyFixture.h"
#include "Legacy/PanelWindow.h"

namespace {

// Gives each test a controller for the record's own folder, with the panel opener swapped for a
// counter, so openings can be counted without making a window.
class SubDirectoryIndicatorTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // The subfolder must exist, since a hover over a folder without subfolders opens nothing.
        folder("fav/Sub");
        indicator = std::make_unique<SubDirectoryIndicatorController>(record, record->url(), env);
        // The opener is handed the callback that reports the panel's closing. Keeping it lets a
        // test play the closing itself.
        indicator->setPanelOpener([this](std::function<void()> onClose) {
            ++opened;
            closePanel = std::move(onClose);
        });
    }
    std::unique_ptr<SubDirectoryIndicatorController> indicator;
    int opened = 0;
    // Empty until a panel has been opened. Calling it earlier would throw std::bad_function_call.
    std::function<void()> closePanel;
};

TEST_F(SubDirectoryIndicatorTest, ADragRestingMoreThanOneSecondOpensOncePerEntry)
{
    struct Step {
        enum { enter, update, exit } what;
        double at;
        // The running count since the case began, not the openings of this one step.
        int openedAfter;
    };
    struct Case {
        const char* what;
        bool setting;
        QList<Step> steps;
    };
    // In "once per entry" the panel opens at 1.1 s and stays at one opening until the drag leaves.
    // The entry at 3 s restarts the wait: 3.9 is only 0.9 s in, while 4.2 is 1.2 s in and gives
    // the second opening.
    const QList<Case> cases = {
        {"0.9 s and leave", true, {{Step::enter, 0, 0}, {Step::update, 0.9, 0}, {Step::exit, 0.9, 0}}},
        {"exactly 1.0 s is not more", true, {{Step::enter, 0, 0}, {Step::update, 1.0, 0}, {Step::update, 1.01, 1}}},
        {"once per entry",
         true,
         {{Step::enter, 0, 0},
          {Step::update, 1.1, 1},
          {Step::update, 3, 1},
          {Step::exit, 3, 1},
          {Step::enter, 3, 1},
          {Step::update, 3.9, 1},
          {Step::update, 4.2, 2}}},
        {"setting off", false, {{Step::enter, 0, 0}, {Step::update, 5, 0}}},
    };
    for (const Case& c : cases) {
        Settings::showSubdirectories.write(c.setting);
        opened = 0;
        for (const Step& s : c.steps) {
            // Time comes from the fixture's clock, so the waits are set, not slept.
            clock.now = s.at;
            if (s.what == Step::enter)
                indicator->dragEntered(true);
            else if (s.what == Step::update)
                indicator->dragUpdated(true);
            else
                indicator->dragExited();
            EXPECT_EQ(opened, s.openedAfter) << c.what << " at " << s.at;
        }
        // Two cases end with the drag still inside. Leaving here gives the next case a fresh
        // entry, as all cases share one controller.
        indicator->dragExited();
    }
}

TEST_F(SubDirectoryIndicatorTest, AHoverOverAFolderWithoutSubfoldersOpensNothing)
{
    SubDirectoryIndicatorController empty(record, folder("fav/Sub"), env);
    int emptyOpened = 0;
    empty.setPanelOpener([&](std::function<void()>) { ++emptyOpened; });
    empty.dragEntered(true);
    clock.now = 2;
    empty.dragUpdated(true);
    EXPECT_EQ(emptyOpened, 0);
    // A long press opens a panel all the same.
    empty.pressed();
    empty.handleLongPress();
    EXPECT_EQ(emptyOpened, 1);
}

TEST_F(SubDirectoryIndicatorTest, HoverShownStateFollowsThePanel)
{
    indicator->dragEntered(true);
    // Activation begins on entry, well before the wait for the panel is over.
    EXPECT_TRUE(indicator->isActivating());
    clock.now = 1.5;
    indicator->dragUpdated(true);
    EXPECT_TRUE(indicator->subDirWindowShown());
    // The shown state ends through the callback while the drag is still inside, without waiting
    // for an exit.
    closePanel();
    EXPECT_FALSE(indicator->subDirWindowShown());
    indicator->dragExited();
    EXPECT_FALSE(indicator->isActivating());
}

TEST_F(SubDirectoryIndicatorTest, APressIsAClickUntilTheLongPressFires)
{
    Settings::showSubdirectories.write(false); // plays no part in a press
    indicator->pressed();
    EXPECT_TRUE(indicator->isActivating());
    EXPECT_TRUE(indicator->longPressPending());
    indicator->released(); // at whatever moment before the timer fired
    // A release before the long press counts as a click and shows the record's folder in the file
    // manager.
    EXPECT_EQ(fakes.fileManager->shown, QList<QUrl>{record->url()});
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(indicator->isActivating());

    indicator->pressed();
    indicator->handleLongPress();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(indicator->isActivating());
    // The long press has used up this press, so the release adds no second entry to the file
    // manager's list.
    indicator->released();
    EXPECT_EQ(fakes.fileManager->shown.size(), 1);
}

TEST_F(SubDirectoryIndicatorTest, TheOperationFollowsAltAndTheSettingLive)
{
    Settings::defaultAction.write(SettingDefaultAction::copy);
    EXPECT_EQ(indicator->dragEntered(true), DragOperation::copy);
    // Alt picks the opposite of the default action: move while the default is copy, then copy once
    // the default becomes move with Alt still held.
    modifiers = Qt::AltModifier;
    EXPECT_EQ(indicator->dragUpdated(true), DragOperation::move);
    Settings::defaultAction.write(SettingDefaultAction::move);
    EXPECT_EQ(indicator->dragUpdated(true), DragOperation::copy);
}

TEST_F(SubDirectoryIndicatorTest, ADropIsAcceptedOnlyWhenHandedOver)
{
    const QUrl source = file("f.txt");
    EXPECT_FALSE(indicator->dropped({mime({source}).get()})); // no bookmark
    EXPECT_TRUE(posted.isEmpty());

    Sandbox::shared().storeBookmark(record->url());
    EXPECT_FALSE(indicator->dropped({mime({QUrl("https://example.org/f.txt")}).get()})); // nothing local
    // With the bookmark stored the close notice goes out even though this drop is refused. Without
    // the bookmark nothing was posted.
    EXPECT_EQ(posted, QStringList{"panel.close"});
    EXPECT_TRUE(indicator->dropped({mime({source}).get()}));
    // An accepted drop has only been handed over, so the transfer must finish before the file can
    // be looked for.
    ASSERT_TRUE(transfersFinished());
    EXPECT_TRUE(QFile::exists(path("fav/f.txt")));
    EXPECT_EQ(state.transferJobs()->transferWorkerSources().value(state.transferJobs()->transferWorkers().last()->id()),
              record->id());
    const QStringList lines = CapturingSink::shared().take();
    EXPECT_TRUE(lines.contains("SubDropView: performDragOperation fav"));
}

TEST_F(SubDirectoryIndicatorTest, TheViewOpensPanelsOnlyThroughAPanelWindow)
{
    PanelWindow window(env, Qt::Tool | Qt::FramelessWindowHint);
    // The window is the view's Qt parent and deletes it, hence the plain new.
    auto* inside = new SubDirectoryIndicatorView(record, record->url(), env, &window);
    inside->setGeometry(20, 30, 44, 44);
    inside->controller()->openSubDirWindow();
    ASSERT_NE(window.subPanel(), nullptr);
    EXPECT_EQ(window.subPanel()->url(), record->url());

    SubDirectoryIndicatorView alone(record, record->url(), env);
    alone.controller()->openSubDirWindow(); // not in a panel window: nothing opens, nothing breaks
}

} // namespace
