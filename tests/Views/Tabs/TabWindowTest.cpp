/*
 * Runs a TabWindowController on fake platform services and checks where its two edge tabs sit,
 * when they show and when they ask for the action panel. A test writes Settings, builds the
 * controller, then calls updateTabs() or posts a notification and reads the tab windows' geometry.
 * Drags go in through the fake input monitor, and the requests they cause are collected in a list
 * instead of opening a panel. Defaults and the application palette are shared by the whole
 * process, so the fixture clears and reapplies them around each test.
 */
#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "Services/ScreenService.h"
#include "Views/Shared/ColorScheme.h"
#include "Views/Tabs/DropTabView.h"
#include "Views/Tabs/TabGeometry.h"
#include "Views/Tabs/TabWindowController.h"
#include "fakes/FakePlatform.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainterPath>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One request to open the action panel, as the controller passed it on: the frame of the tab that
// asked and its side.
struct Opened {
    QRectF frame;
    Area area;
};

class TabWindowTest : public ::testing::Test {
protected:
    // Starts each test from empty defaults, so a setting it does not write has its fresh-install
    // value.
    void SetUp() override { sharedDefaults().clear(); }
    void TearDown() override
    {
        // The controller goes first, so it is no longer there to react when the defaults are
        // cleared.
        controller.reset();
        sharedDefaults().clear();
        // Runs after the clearing, so the palette returns to what empty defaults give rather than
        // staying at a test's choice.
        ColorScheme::applyStored();
    }

    // Builds a new controller in place of any earlier one but places no tabs: callers run
    // updateTabs() themselves. Calling it without an argument also puts screenFrame back to 1440
    // by 900.
    TabWindowController& make(QRect screen = QRect(0, 0, 1440, 900))
    {
        screenFrame = screen;
        // The lambda reads screenFrame at each call, so a test can change the screen under a
        // living controller. Both sides get the same screen here.
        controller =
            std::make_unique<TabWindowController>([this](Area) { return screenFrame; }, fakes.globalInput.get());
        controller->setActionPanelOpener([this](const QRectF& frame, Area area) { opened.push_back({frame, area}); });
        return *controller;
    }

    // Declared before the controller, so it is destroyed after it: the controller is given a plain
    // pointer to the input monitor in here.
    ScopedFakePlatform fakes;
    QRect screenFrame;
    std::unique_ptr<TabWindowController> controller;
    std::vector<Opened> opened;
};

TEST_F(TabWindowTest, AFreshInstallShowsTheLeftTabAtTheTopAndPlacesTheClosedRightOne)
{
    struct Case {
        QRect screen;
        QRect left, right;
    };
    // The default tab is 4 by 40 and starts 160 below its screen's top. On the second screen that
    // is y = 120 + 160 = 280, and the right tab's x = 1920 + 1280 - 4 = 3196.
    const Case cases[] = {
        {QRect(0, 0, 1440, 900), QRect(0, 160, 4, 40), QRect(1436, 160, 4, 40)},
        // A screen that does not start at the desktop's corner (a second monitor, a panel above).
        {QRect(1920, 120, 1280, 800), QRect(1920, 280, 4, 40), QRect(3196, 280, 4, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(ScreenService::frameDescription(c.screen)));
        make(c.screen).updateTabs();
        EXPECT_TRUE(controller->tabWindowLeft()->isVisible());
        EXPECT_FALSE(controller->tabWindowRight()->isVisible());
        EXPECT_EQ(controller->tabWindowLeft()->geometry(), c.left);
        // The closed tab is hidden but has a geometry all the same, the one it would have at the
        // top.
        EXPECT_EQ(controller->tabWindowRight()->geometry(), c.right);
        EXPECT_EQ(controller->tabWindowRight()->placement(), SettingPosition::none);
    }
}

TEST_F(TabWindowTest, PositionsSizesAndWidthsPlaceTheTab)
{
    struct Case {
        SettingPosition position;
        SettingTabSize size;
        SettingTabWidth width;
        QRect right;
    };
    // A centred tab halves the space left over: (900 - 120) / 2 = 390. A bottom tab ends 160 above
    // the screen's bottom, so one 300 high starts at 900 - 160 - 300 = 440. The thickness is 4
    // plus twice the number in the width's name: width5 gives 14, so x = 1440 - 14 = 1426.
    const Case cases[] = {
        {SettingPosition::top, SettingTabSize::small, SettingTabWidth::width0, QRect(1436, 160, 4, 40)},
        {SettingPosition::center, SettingTabSize::medium, SettingTabWidth::width0, QRect(1436, 390, 4, 120)},
        {SettingPosition::center, SettingTabSize::large, SettingTabWidth::width5, QRect(1426, 300, 14, 300)},
        {SettingPosition::bottom, SettingTabSize::small, SettingTabWidth::width0, QRect(1436, 700, 4, 40)},
        {SettingPosition::bottom, SettingTabSize::large, SettingTabWidth::width13, QRect(1410, 440, 30, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.position) * 100 + rawValue(c.size) * 10 + rawValue(c.width));
        // The settings are written before the controller exists, so the placement comes from
        // stored values and not from change notifications.
        Settings::positionRight.write(c.position);
        Settings::tabSize.write(c.size);
        Settings::tabWidth.write(c.width);
        make().updateTabs();
        EXPECT_TRUE(controller->tabWindowRight()->isVisible());
        EXPECT_EQ(controller->tabWindowRight()->geometry(), c.right);
    }
}

TEST_F(TabWindowTest, TabResizeResizesBothTabsInPlaceAndIgnoresOtherObjects)
{
    Settings::positionLeft.write(SettingPosition::center);
    Settings::positionRight.write(SettingPosition::bottom);
    make().updateTabs();

    // The new size travels in the notification; the test never writes it to Settings. The type
    // held by the variant tells whether it is a size or a width.
    NotificationCenter::shared().post(Notifications::tabResize, QVariant::fromValue(SettingTabSize::large));
    EXPECT_EQ(controller->tabWindowLeft()->geometry(), QRect(0, 300, 4, 300));
    EXPECT_EQ(controller->tabWindowRight()->geometry(), QRect(1436, 440, 4, 300));
    NotificationCenter::shared().post(Notifications::tabResize, QVariant::fromValue(SettingTabWidth::width13));
    // The width changes while the height of 300 from the previous post stays, so one kind of
    // resize does not undo the other.
    EXPECT_EQ(controller->tabWindowRight()->geometry(), QRect(1410, 440, 30, 300));

    // Not a tab size or width: the raw number, text, nothing.
    for (const QVariant& foreign : {QVariant(2), QVariant(QStringLiteral("large")), QVariant()}) {
        NotificationCenter::shared().post(Notifications::tabResize, foreign);
        // The left tab keeps the 30 by 300 that the two accepted posts gave it, although 2 could
        // be read as a number for either setting.
        EXPECT_EQ(controller->tabWindowLeft()->geometry(), QRect(0, 300, 30, 300));
    }
}

TEST_F(TabWindowTest, ReloadAndDesktopSwitchFollowTheSettingsAndTheScreen)
{
    make().updateTabs();
    Settings::positionLeft.write(SettingPosition::none);
    Settings::positionRight.write(SettingPosition::center);
    // The screen shrinks under the living controller. After the reload the right tab is at x =
    // 1280 - 4 = 1276 and y = (800 - 40) / 2 = 380.
    screenFrame = QRect(0, 0, 1280, 800);
    NotificationCenter::shared().post(Notifications::windowReload);
    EXPECT_FALSE(controller->tabWindowLeft()->isVisible());
    EXPECT_TRUE(controller->tabWindowRight()->isVisible());
    EXPECT_EQ(controller->tabWindowRight()->geometry(), QRect(1276, 380, 4, 40));

    // Emptied first, so whatever the list holds afterwards was added by the desktop switch. The
    // hidden left tab must not be in it.
    fakes.windowHints->stickyWindows.clear();
    fakes.windowHints->switchDesktop();
    EXPECT_TRUE(controller->tabWindowRight()->isVisible());
    EXPECT_FALSE(controller->tabWindowLeft()->isVisible());
    // Shown again on the new desktop, and kept on every desktop.
    EXPECT_EQ(fakes.windowHints->stickyWindows, QList<quintptr>{controller->tabWindowRight()->winId()});
}

TEST_F(TabWindowTest, ADragAcrossAVisibleTabOrAClickOpensTheActionPanelBesideIt)
{
    Settings::positionRight.write(SettingPosition::center);
    make().updateTabs();
    FakeGlobalInputMonitor& input = *fakes.globalInput;

    input.drag({700, 400});
    // A drag over the middle of the screen asks for nothing.
    EXPECT_TRUE(opened.empty());
    input.drag({1436, 440}); // on the inner edge of the right tab
    input.drag({1439, 470}); // its bottom edge
    // Each drag makes its own request. The tab covers y 430 to 470 with the end counted in, so a
    // pointer at exactly 470 is still on it.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].frame, QRectF(1436, 430, 4, 40));
    EXPECT_EQ(opened[0].area, Area::right);

    // The closed left tab ignores drags over where it was placed.
    opened.clear();
    Settings::positionLeft.write(SettingPosition::none);
    controller->updateTabs();
    // With default settings the left tab was at y 160 to 200, so this point would have hit it
    // while it was open.
    input.drag({0, 170});
    EXPECT_TRUE(opened.empty());

    QTest::mouseClick(controller->tabWindowRight()->view(), Qt::LeftButton);
    QTest::mouseClick(controller->tabWindowRight()->view(), Qt::RightButton);
    // Two clicks but one request: only the left button opens the panel.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].frame, QRectF(1436, 430, 4, 40));
}

// A drag that comes onto a tab opens the panel at once, although the desktop-wide watch saw no motion bring it there
// (it arrived and rests); the tab refuses it, so nothing is dropped on the tab itself. A closed tab opens nothing.
TEST_F(TabWindowTest, ADragThatArrivesOnATabAndRestsOpensTheActionPanel)
{
    Settings::positionRight.write(SettingPosition::center);
    Settings::positionLeft.write(SettingPosition::none);
    make().updateTabs();
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("file:///tmp/a.txt"))});
    for (TabWindow* tab : {controller->tabWindowRight(), controller->tabWindowLeft()}) {
        // The event is sent straight to the view, without the input monitor, so the request can
        // only come from the tab's own drag handling. The point is in the tab's coordinates.
        QDragEnterEvent arrival(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tab->view(), &arrival);
        EXPECT_FALSE(arrival.isAccepted());
    }
    // Both tabs got the event; the single request is the visible right one's.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].frame, QRectF(1436, 430, 4, 40));
    EXPECT_EQ(opened[0].area, Area::right);
}

// Two screens side by side: each tab sits at the desktop's outer edge on its side, wherever the pointer is, and the
// seam between the screens holds none. Two screens one above the other share both edges: there the tabs go to the
// screen of the drag.
TEST_F(TabWindowTest, OnTwoScreensTheTabsSitAtTheDesktopsOuterEdges)
{
    FakeGlobalInputMonitor& input = *fakes.globalInput;
    QList<QRect> screens{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    input.pointer = {700, 400};
    // The screen list is captured by reference, so replacing it later changes what the controller
    // gets at its next question. The choice depends on the side and the pointer, unlike the single
    // frame that make() hands out.
    controller = std::make_unique<TabWindowController>(
        [&](Area area) { return ScreenService::outerScreenFrame(screens, area, input.pointer); }, &input);
    controller->setActionPanelOpener([this](const QRectF& frame, Area area) { opened.push_back({frame, area}); });
    Settings::positionRight.write(SettingPosition::top);
    controller->updateTabs();
    TabWindow* left = controller->tabWindowLeft();
    TabWindow* right = controller->tabWindowRight();
    EXPECT_EQ(left->geometry(), QRect(0, 160, 4, 40));
    // The right edge of the desktop is at 1440 + 1920 = 3360, less the tab's 4.
    EXPECT_EQ(right->geometry(), QRect(3356, 160, 4, 40));

    // Drags on either screen leave both where they are; pushed against the right edge, one opens the panel, and the
    // seam opens nothing.
    for (const QPoint at : {QPoint(2000, 500), QPoint(1439, 170), QPoint(1440, 170), QPoint(300, 300)}) {
        input.drag(at);
        EXPECT_EQ(left->geometry(), QRect(0, 160, 4, 40));
        EXPECT_EQ(right->geometry(), QRect(3356, 160, 4, 40));
    }
    EXPECT_TRUE(opened.empty());
    // The last pixel column of the desktop, inside the tab's x range of 3356 to 3360.
    input.drag({3359, 180});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].frame, QRectF(3356, 160, 4, 40));

    // One above the other: a drag on the lower screen takes both tabs there.
    screens = {QRect(0, 0, 1440, 900), QRect(0, 900, 1440, 900)};
    NotificationCenter::shared().post(Notifications::windowReload);
    EXPECT_EQ(left->geometry(), QRect(0, 160, 4, 40));
    input.drag({700, 1200});
    // The lower screen starts at y = 900, so its top position is 900 + 160 = 1060. The drag alone
    // moves the tabs, with no reload in between.
    EXPECT_EQ(left->geometry(), QRect(0, 1060, 4, 40));
    EXPECT_EQ(right->geometry(), QRect(1436, 1060, 4, 40));
}

TEST_F(TabWindowTest, TheTabsNeedGlobalInputAndADesktopThatKeepsThemAtTheEdge)
{
    EXPECT_TRUE(TabWindowController::available());
    platform().waylandSession = true;
    EXPECT_FALSE(TabWindowController::available());
    // Put back so that the last check fails only for the lack of global input.
    platform().waylandSession = false;
    platform().globalInput.reset();
    EXPECT_FALSE(TabWindowController::available());
}

TEST_F(TabWindowTest, OnlyTheCornersFacingTheMiddleAreRounded)
{
    const QRectF rect(0, 0, 20, 40);
    const QPainterPath left = DropTabView::shape(rect, Area::left);
    const QPainterPath right = DropTabView::shape(rect, Area::right);
    // Points half a pixel inside each corner: a square corner contains its point, a rounded one
    // cuts it off. A left tab is therefore square along the screen edge and rounded on its right.
    const QPointF topLeft(0.5, 0.5), topRight(19.5, 0.5), bottomLeft(0.5, 39.5), bottomRight(19.5, 39.5);
    EXPECT_TRUE(left.contains(topLeft) && left.contains(bottomLeft));
    EXPECT_FALSE(left.contains(topRight) || left.contains(bottomRight));
    EXPECT_TRUE(right.contains(topRight) && right.contains(bottomRight));
    EXPECT_FALSE(right.contains(topLeft) || right.contains(bottomLeft));
}

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not stop the painting.
        return false;
    }
};

} // namespace

TEST_F(TabWindowTest, TheTabRepaintsWhenItsColourOrThePanelOpacityChanges)
{
    DropTabView tab(Area::left);
    tab.resize(8, 40);
    // grab() paints the view anew each time, so these colour checks show what would be drawn, not
    // that a change causes a repaint. The paint counter below covers that.
    const auto face = [&tab] { return tab.grab().toImage().pixelColor(2, 20); };
    const QColor translucent = face();
    Settings::panelOpacity.write(SettingPanelOpacity::slightlyTranslucent);
    EXPECT_EQ(face(), translucent) << "both translucent choices draw the same background";
    Settings::panelOpacity.write(SettingPanelOpacity::solid);
    EXPECT_EQ(face().alpha(), 255);
    EXPECT_LT(translucent.alpha(), 255);

    PaintCounter counter;
    tab.installEventFilter(&counter);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // Lets the paints caused by showing the window finish, so they are less likely to be taken for
    // a reaction to the first change.
    QCoreApplication::processEvents();
    struct Change {
        const char* key;
        QVariant value;
    };
    // Solid is still stored from above, so writing the translucent value is a real change. The
    // values go straight to the store under their keys, past the typed Settings.
    const Change changes[] = {{"windowHighlightColor", QVariant(qlonglong(rawValue(SettingWindowHighlightColor::red)))},
                              {"panelOpacity", QVariant(qlonglong(rawValue(SettingPanelOpacity::translucent)))}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.key);
        const int before = counter.paints;
        sharedDefaults().setValue(QString::fromLatin1(change.key), change.value);
        // A repaint comes later through the event loop, hence the wait of up to a second instead
        // of an immediate check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 1000));
    }
    // A setting the tab does not draw by leaves it alone.
    QCoreApplication::processEvents();
    const int settled = counter.paints;
    Settings::tabSize.write(SettingTabSize::large);
    // Time for an unwanted repaint to arrive; checked at once, the count would be unchanged even
    // if one had been scheduled.
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, settled);
}

TEST_F(TabWindowTest, TheStoredAppearanceChoosesThePaletteTheSettingsApply)
{
    const QPalette start = QApplication::palette();
    struct Case {
        std::optional<QVariant> stored;
        SettingCustomColorScheme scheme;
    };
    // The number may be stored as an integer or as text, and both forms of 2 mean dark. A missing
    // key acts like 0, the system look.
    const Case cases[] = {{QVariant(2), SettingCustomColorScheme::dark},
                          {QVariant(QStringLiteral("2")), SettingCustomColorScheme::dark},
                          {QVariant(1), SettingCustomColorScheme::light},
                          {QVariant(0), SettingCustomColorScheme::system},
                          {std::nullopt, SettingCustomColorScheme::system}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toString().toStdString() : "nothing");
        // The look the appearance setting gives when it is chosen.
        ColorScheme::apply(c.scheme);
        const QPalette chosen = QApplication::palette();
        // Back to the system look before the value is stored, so the palette checked below cannot
        // be left over from the direct apply above.
        ColorScheme::apply(SettingCustomColorScheme::system);
        sharedDefaults().remove(QStringLiteral("appearance"));
        if (c.stored)
            sharedDefaults().setValue(QStringLiteral("appearance"), *c.stored);
        // No updateTabs() follows: building the controller is enough to apply the stored
        // appearance.
        make();
        // Light and dark are told apart at half of the 0 to 255 lightness range. The system rows
        // expect a light window, so the test environment's own look has to be light.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128,
                  c.scheme == SettingCustomColorScheme::dark);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Highlight})
            EXPECT_EQ(QApplication::palette().color(role), chosen.color(role)) << role;
    }
    sharedDefaults().remove(QStringLiteral("appearance"));
    // With the key gone this must lead back to the palette the test started with, so later tests
    // see no trace of the cases.
    ColorScheme::applyStored();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), start.color(QPalette::Window));
}

} // namespace
