/*
 * Checks the windows of the control panel and the action panel: when their content is made, where
 * they appear, which flags they raise and how they are drawn. Most tests build a window controller
 * directly over a plain 200 by 100 widget, while one goes through the shared ActionPanelManager
 * and watches the flags in ActionPanelState. The control panel's frame travels through the shared
 * defaults, so a new controller picks up the place an earlier one left. The fakes for the pointer
 * and the compositor have to be set before the show or construction they are to affect. What
 * happens on a later turn of the event loop is awaited with waitUntil or settle.
 */
#include "Root/AppStateFixture.h"

#include "Features/ActionPanel/ActionPanelManager.h"
#include "Features/ActionPanel/ActionPanelWindow.h"
#include "Features/ActionPanel/ActionPanelWindowController.h"
#include "Features/ControlPanel/ControlPanelManager.h"
#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Features/ControlPanel/ControlPanelWindowController.h"
#include "Model/Settings.h"
#include "Views/Shared/ActivatingBackgroundView.h"
#include "Views/Shared/WindowFrameAutosave.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

namespace {

// Content factory in the form the controllers take. The widget has no parent, so the caller has to
// take it over, and its fixed size is the 200 by 100 that the expected geometries count on.
QWidget* plainContent()
{
    auto* content = new QWidget;
    content->setFixedSize(200, 100);
    return content;
}

class PanelWindowsTest : public AppStateTest {
protected:
    // Each call makes a new controller, so a test can let one go and see what the next one picks
    // up from the stored frame.
    std::unique_ptr<ControlPanelWindowController> makeControlPanel()
    {
        return std::make_unique<ControlPanelWindowController>(&plainContent, 520, 360, state.get());
    }
    std::unique_ptr<ActionPanelWindowController> makeActionPanel()
    {
        return std::make_unique<ActionPanelWindowController>(&plainContent, 520, 360, state.get());
    }
};

} // namespace

TEST_F(PanelWindowsTest, TheActionPanelMakesItsContentOnceOnFirstNeed)
{
    int made = 0;
    // The factory counts its calls, which is how the test sees when content is made.
    ActionPanelWindowController controller(
        [&made] {
            ++made;
            return plainContent();
        },
        520, 360, state.get());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(controller.hasContent());
    // The panel is centred on this point: 400 - 100 = 300 and 300 - 50 = 250. An empty anchor and
    // no area mean that no tab is involved.
    fakes.globalInput->pointer = QPoint(400, 300);
    controller.show(QRectF(), std::nullopt);
    ASSERT_TRUE(controller.hasContent());
    // Placed by the content's size, though the content came only now.
    EXPECT_EQ(controller.window()->geometry(), QRect(300, 250, 200, 100));
    // Neither asking directly nor showing a second time may call the factory again.
    controller.ensureContent();
    controller.hide();
    controller.show(QRectF(), std::nullopt);
    EXPECT_EQ(made, 1);
}

TEST(ActionPanelPlacement, CentresOnThePointerOrHangsBesideATab)
{
    struct Case {
        const char* name;
        QRectF anchor;
        std::optional<Area> area;
        QPointF pointer;
        QSizeF size;
        QPointF topLeft;
    };
    // Under the pointer the panel is centred: 800 - 100 = 700 and 500 - 50 = 450. In the tab cases
    // the pointer is at (5, 5), which would give (-95, -45), so the results show that it plays no
    // part. The right tab ends at 1436 + 4 = 1440, less the width 200 is 1240; the left panel
    // starts at the tab's own x.
    const Case cases[] = {
        {"under the pointer", QRectF(), std::nullopt, QPointF(800, 500), QSizeF(200, 100), QPointF(700, 450)},
        // The right tab's right edge is the panel's; its top lies 10 above the tab's top.
        {"right tab", QRectF(1436, 300, 4, 40), Area::right, QPointF(5, 5), QSizeF(200, 100), QPointF(1240, 290)},
        {"left tab", QRectF(0, 160, 4, 40), Area::left, QPointF(5, 5), QSizeF(200, 100), QPointF(0, 150)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionPanelWindowController::topLeft(c.anchor, c.area, c.pointer, c.size), c.topLeft) << c.name;
}

TEST_F(PanelWindowsTest, ShowingRaisesTheFlagOfItsWayAndHideClearsBothAndQueuesTheMenuClose)
{
    auto controller = makeActionPanel();
    // One manager serves the whole process, so what this test puts into it has to be taken out
    // again at the end.
    ActionPanelManager& manager = ActionPanelManager::shared();
    manager.setAppState(state.get());
    manager.setController(controller.get());
    int menuCloses = 0;
    // Replaces the real closer with a counter, so the test sees how often and when the menu is
    // closed.
    manager.setDirectoryMenuCloser([&menuCloses] { ++menuCloses; });
    fakes.globalInput->pointer = QPoint(400, 300);
    ActionPanelState* flags = state->actionPanelState();

    manager.show(QRectF(), std::nullopt);
    EXPECT_TRUE(flags->panelWindowVisible());
    EXPECT_FALSE(flags->panelWindowVisibleOverTab());
    ActionPanelWindow* window = controller->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(300, 250, 200, 100));
    // The action panel comes up without taking the activation from the window that has it.
    EXPECT_FALSE(window->isActiveWindow());

    // Shown again with no hide between: the open panel moves to the tab, to 160 - 10 = 150 from
    // the top, and the flag for the tab is raised.
    manager.show(QRectF(0, 160, 4, 40), Area::left);
    EXPECT_TRUE(flags->panelWindowVisibleOverTab());
    EXPECT_EQ(window->pos(), QPoint(0, 150));

    manager.hide();
    EXPECT_FALSE(flags->panelWindowVisible());
    EXPECT_FALSE(flags->panelWindowVisibleOverTab());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(menuCloses, 0) << "the menu closes on a later turn, after hide() returned";
    // Lets the queued call run; before this the counter must still be 0.
    settle();
    EXPECT_EQ(menuCloses, 1);

    // Hidden already: nothing is announced, and the menu is still closed.
    QSignalSpy visible(flags, &ActionPanelState::panelWindowVisibleChanged);
    QSignalSpy overTab(flags, &ActionPanelState::panelWindowVisibleOverTabChanged);
    // The spies were attached after the first hide, so they see this one alone.
    manager.hide();
    settle();
    EXPECT_EQ(visible.count() + overTab.count(), 0);
    EXPECT_EQ(menuCloses, 2);

    // The manager outlives the controller and the state of this test, and pointers left in it
    // would dangle for the next one. The last of these calls puts the usual closer back.
    manager.setController(nullptr);
    manager.setAppState(nullptr);
    manager.setDirectoryMenuCloser(&ActionPanelManager::closeAndReleaseDirectoryMenu);
}

TEST_F(PanelWindowsTest, TheFrameSurvivesANewControllerAndShowAtScreenCenterWins)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel's 200 by 100 in the middle of the available area, with halves cut to whole pixels
    // as integer division does.
    const QRect centred(available.x() + (available.width() - 200) / 2, available.y() + (available.height() - 100) / 2,
                        200, 100);
    QPoint moved;
    {
        auto first = makeControlPanel();
        // No saved frame yet: the panel starts centred on the screen.
        EXPECT_EQ(first->window()->geometry(), centred);
        first->show();
        // Well away from the centre, so a restored place cannot be taken for the default one.
        moved = first->window()->pos() + QPoint(-120, 70);
        first->window()->move(moved);
        // Not written while the window moves; written when its controller goes, at the latest.
        ASSERT_TRUE(waitUntil([&] { return first->frameAutosave()->hasPendingSave(); }, 2000));
        EXPECT_NE(first->frameAutosave()->savedFrame(), first->window()->geometry());
    }
    auto second = makeControlPanel();
    // The new controller has the place from its construction on, and the show that follows must
    // not centre it.
    EXPECT_EQ(second->window()->pos(), moved);
    second->show();
    EXPECT_EQ(second->window()->pos(), moved);

    second->hide();
    // Written when the second controller already exists, so the setting has to be read at the
    // show. It then outranks the remembered place.
    Settings::showAtScreenCenter.write(true);
    second->show();
    EXPECT_EQ(second->window()->geometry(), centred);
}

// A stored frame that does not fit the screen the panel starts on (a monitor unplugged, a larger screen, a larger
// scale) comes back whole onto it, at its place as far as it can keep it.
TEST_F(PanelWindowsTest, AStoredFrameThatDoesNotFitComesBackWholeOntoTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is x + width - 1, so right() + 1 - 200 is the largest x at which a 200 wide
    // panel is whole; bottom() works the same way. Each axis is corrected by itself: the first
    // case keeps its y and the third its x.
    const struct {
        const char* what;
        QPoint stored;
        QPoint shown;
    } cases[] = {
        {"right of this screen, on a monitor that is gone",
         {available.right() + 400, available.y() + 50},
         {available.right() + 1 - 200, available.y() + 50}},
        {"near the bottom right of a larger screen",
         {available.right() - 80, available.bottom() - 40},
         {available.right() + 1 - 200, available.bottom() + 1 - 100}},
        {"above the screen's top", {available.x() + 30, available.y() - 60}, {available.x() + 30, available.y()}},
        {"whole on the screen: where it was",
         {available.x() + 30, available.y() + 40},
         {available.x() + 30, available.y() + 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be stored before the controller is made, since the position is checked before any
        // show.
        sharedDefaults().setValue(ControlPanelWindowController::frameName,
                                  WindowFrameAutosave::format(QRect(c.stored, QSize(200, 100))));
        auto panel = makeControlPanel();
        EXPECT_EQ(panel->window()->pos(), c.shown);
        panel->show();
        // The show must neither move the panel again nor change its size.
        EXPECT_EQ(panel->window()->geometry(), QRect(c.shown, QSize(200, 100)));
    }
}

// A shown panel whose content grows (a set of a longer column) moves up, or left, to stay whole on its screen, at the
// size its content takes; a panel that shrinks stays where it is.
TEST_F(PanelWindowsTest, APanelThatGrowsPastTheScreensEdgeMovesToStayWholeOnIt)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Filled in by the factory, so it is null until the controller has asked for its content.
    QWidget* content = nullptr;
    ControlPanelWindowController panel(
        [&content] {
            content = new QWidget;
            content->setFixedSize(200, 100);
            return content;
        },
        520, 360, state.get());
    panel.show();
    QWidget* window = panel.window();
    // 260 from the right edge and 120 from the bottom, so the 200 by 100 panel fits with 60 and 20
    // pixels to spare.
    const QPoint low(available.right() + 1 - 260, available.bottom() + 1 - 120);
    window->move(low);
    ASSERT_EQ(window->pos(), low);

    content->setFixedSize(240, 300);
    // The new width of 240 still fits in the 260, so x stays. The height of 300 does not fit in
    // the 120, so the top moves up until the panel ends at the screen's bottom edge.
    const QRect whole(available.right() + 1 - 260, available.bottom() + 1 - 300, 240, 300);
    // The window follows its content on a later turn, so the new frame is awaited.
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == whole; }, 2000))
        << window->geometry().y() << " " << window->geometry().height();

    content->setFixedSize(240, 150);
    // Waits for the height alone, so the place is checked after the window has shrunk.
    ASSERT_TRUE(waitUntil([&] { return window->height() == 150; }, 2000)) << window->height();
    EXPECT_EQ(window->pos(), QPoint(available.right() + 1 - 260, available.bottom() + 1 - 300));
}

TEST_F(PanelWindowsTest, OpacityShowsInTheAlphaOfTheWindow)
{
    auto controlPanel = makeControlPanel();
    auto actionPanel = makeActionPanel();
    // Stands in for a show, as the action panel has no content until it is needed.
    actionPanel->ensureContent();
    for (ActivatingBackgroundView* background : {controlPanel->visualEffect(), actionPanel->visualEffect()}) {
        // Set by hand, so the result does not depend on whether the desktop running the test has a
        // compositor.
        background->setCompositing(true);
        QWidget* window = background->window();
        window->resize(200, 100);
        // Renders the window to an image and reads the pixel in the middle of its 200 by 100.
        const auto centreAlpha = [window] { return window->grab().toImage().pixelColor(100, 50).alpha(); };
        // The loop carries just the background view, so the window tells which controller to
        // switch.
        if (window == controlPanel->window())
            controlPanel->setOpaque(false);
        else
            actionPanel->setOpaque(false);
        // See-through but more than half opaque, so strictly between 128 and 255; the opaque
        // setting gives exactly 255.
        EXPECT_LT(centreAlpha(), 255);
        EXPECT_GT(centreAlpha(), 128);
        if (window == controlPanel->window())
            controlPanel->setOpaque(true);
        else
            actionPanel->setOpaque(true);
        EXPECT_EQ(centreAlpha(), 255);
    }
}

TEST_F(PanelWindowsTest, WithoutACompositorThePanelsAreMadeWithoutAlphaAndCutToTheirSheet)
{
    // No compositor runs on the desktop.
    fakes.windowHints->compositing = false;
    // Both are made after the hint is off, so they start without translucency instead of losing it
    // later.
    auto controlPanel = makeControlPanel();
    auto actionPanel = makeActionPanel();
    actionPanel->ensureContent();
    for (ActivatingBackgroundView* background : {controlPanel->visualEffect(), actionPanel->visualEffect()}) {
        QWidget* window = background->window();
        window->resize(200, 100);
        EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground)) << window->objectName().toStdString();
        // Without alpha the mask gives the window its shape, so it must exist and leave out the
        // corner pixel.
        EXPECT_FALSE(window->mask().isEmpty());
        EXPECT_FALSE(window->mask().contains(QPoint(0, 0))) << "a rounded corner is cut off";
        // As if a compositor started later: the window gets its alpha and the mask has to go, an
        // empty one meaning that nothing is cut.
        background->setCompositing(true);
        EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(window->mask().isEmpty());
    }
}

TEST_F(PanelWindowsTest, ActivationReachesControlPanelIsKeyAndHidingLetsGo)
{
    auto controller = makeControlPanel();
    controller->show();
    // Activation comes from the window system and may take some turns. The rest of the test means
    // nothing without it, so a timeout ends it here.
    ASSERT_TRUE(waitUntil([&] { return state->controlPanelIsKey(); }));
    EXPECT_TRUE(controller->window()->isActiveWindow());

    controller->hide();
    EXPECT_FALSE(controller->window()->isVisible());
    // Hiding takes effect at once, but the loss of activation may be reported later.
    EXPECT_TRUE(waitUntil([&] { return !state->controlPanelIsKey(); }));
}

TEST_F(PanelWindowsTest, PinningKeepsAShownPanelShownAboveOthers)
{
    auto controller = makeControlPanel();
    controller->show();
    controller->setFloating(true);
    EXPECT_TRUE(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // QWidget::setWindowFlags hides a shown window, so a change of flags made that way needs a
    // show after it. Visibility is checked after each switch for this reason.
    EXPECT_TRUE(controller->window()->isVisible());
    controller->setFloating(false);
    EXPECT_FALSE(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(PanelWindowsTest, AResizeInLayoutModeSetsTheGridFromTheWindow)
{
    SetBuilder set;
    set.shelf(0, 0, 2, 1);
    set.store(1);
    state->loadSet(1);
    state->enterLayoutMode();
    // Content that lets the window grow, as the panel's does in layout mode.
    auto controller = std::make_unique<ControlPanelWindowController>([] { return new QWidget; }, 520, 360, state.get());
    controller->show();
    // 404 by 298 in the panel sizes' terms; the window adds its toolbar rows.
    controller->window()->resize(404, 298 + 26);
    // Nine columns of 44 pixels take 396 of the 404 and a tenth would need 440; six rows take 264
    // of the 298 and a seventh would need 308. The result of the wait is not used, as the checks
    // below report the size reached on a timeout.
    waitUntil([&] { return state->controlPanelState()->gridSize().width == 9; }, 2000);
    EXPECT_EQ(state->controlPanelState()->gridSize().width, 9);
    EXPECT_EQ(state->controlPanelState()->gridSize().height, 6);
    // Passed true, the window is 26 taller than the panel size, 324 for 298; passed false, it is 6
    // shorter, 292 for 298. The width is the same in both.
    EXPECT_EQ(ControlPanelWindowController::panelSizeOfWindow(QSize(404, 324), true), QSizeF(404, 298));
    EXPECT_EQ(ControlPanelWindowController::panelSizeOfWindow(QSize(404, 292), false), QSizeF(404, 298));
}

TEST(WindowFrameText, ReadsOnlyFourWholeNumbersWithAPositiveSize)
{
    // A negative position is valid, since a screen can lie to the left of or above the primary
    // one.
    EXPECT_EQ(WindowFrameAutosave::parse(QStringLiteral("10 -20 300 200")), QRect(10, -20, 300, 200));
    EXPECT_EQ(WindowFrameAutosave::format(QRect(10, -20, 300, 200)), QStringLiteral("10 -20 300 200"));
    // Nothing, too few, too many and no numbers, then a width of 0 and a negative height: the size
    // has to be positive on both axes.
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "a b c d", "1 2 0 4", "1 2 3 -4"})
        EXPECT_FALSE(WindowFrameAutosave::parse(QString::fromLatin1(bad))) << bad;
}
