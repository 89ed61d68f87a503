// The earlier action panel: shown under the pointer during a file drag with Control held, closed by Control's
// release, by the release check and by the mouse-up.
#include "Legacy/PanelActionWindowController.h"
#include "Legacy/DirectoryPanel.h"
#include "Legacy/LegacyFixture.h"
#include "Legacy/PanelWindow.h"
#include "Model/ActionPanelState.h"
#include "Views/Shared/WindowFrameAutosave.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class PanelActionWindowControllerTest : public LegacyTest {
protected:
    void SetUp() override
    {
        // The base clears the stored defaults, so the setting has to be written after it.
        LegacyTest::SetUp();
        // The user picked Control (until then the setting is off).
        Settings::showActionPanelUsing.write(SettingShowActionPanelUsing::control);
        // A borrowed pointer: the fakes keep ownership of the monitor.
        input = fakes.globalInput.get();
        // Replaces the base fixture's pointer, so that the environment and the input monitor
        // report one and the same position.
        env.pointer = [this] { return QPointF(input->pointer); };
        controller = std::make_unique<PanelActionWindowController>(&state, input, TileGridFactory(), env);
    }
    bool visible() const { return state.actionPanelState()->panelWindowVisible(); }
    // A file drag (or another drag) that starts and moves to `p` with Control as given.
    void drag(const QPoint& p, bool control)
    {
        // Set before the move, so that the move is handled with Control already in its new state.
        input->control = control;
        input->drag(p);
    }
    // Opens a directory panel from the action panel: the folder has no subfolders, so it lies at (1400, 0), 300 by 30.
    DirectoryPanel* openCascade()
    {
        // The anchor has no width, so a panel to its right would end at 1700 + 300 = 2000, past
        // the 1920 wide screen. It therefore flips to 1700 - 300 = 1400, with its top at 30 - 30 =
        // 0.
        controller->panelWindow()->openSubPanel(record, folder("fav"), {}, QRectF(1700, 30, 0, 44));
        return controller->panelWindow()->subPanel();
    }

    FakeGlobalInputMonitor* input = nullptr;
    std::unique_ptr<PanelActionWindowController> controller;
};

TEST_F(PanelActionWindowControllerTest, ControlDuringAFileDragShowsThePanelOnThePointerAndItsReleaseClosesIt)
{
    input->newDrag(true);
    // A file drag alone marks the state as dragging; showing the panel takes Control as well.
    drag({500, 500}, false);
    EXPECT_TRUE(state.dragging());
    EXPECT_FALSE(visible());
    drag({600, 450}, true);
    EXPECT_TRUE(visible());
    EXPECT_TRUE(controller->panelWindow()->isVisible());
    // The 800 by 800 panel is centred on the pointer: 600 - 400 = 200 and 450 - 400 = 50.
    EXPECT_EQ(controller->panelWindow()->geometry(), QRect(200, 50, 800, 800));
    EXPECT_TRUE(controller->releaseTimer().isActive());
    EXPECT_EQ(controller->releaseTimer().interval(), 800);
    // The release of Control is noticed with the next move of the drag, without waiting for the
    // timer.
    drag({610, 450}, false);
    EXPECT_FALSE(visible());
    EXPECT_FALSE(controller->panelWindow()->isVisible());
}

TEST_F(PanelActionWindowControllerTest, DragsWithoutFilesOrWithTheSettingOffOpenNothing)
{
    // Without files the drag is not even recorded as one, although Control is held.
    input->newDrag(false);
    drag({500, 500}, true);
    EXPECT_FALSE(state.dragging());
    EXPECT_FALSE(visible());
    input->release({500, 500});

    // Off as stored, and off as never stored: what the settings window shows is what counts.
    for (const bool stored : {true, false}) {
        // SetUp stored Control, so the second round has to remove the key to reach the state of a
        // setting that was never written. Both rounds still register the drag and differ from the
        // earlier test just in the panel staying hidden.
        if (stored)
            Settings::showActionPanelUsing.write(SettingShowActionPanelUsing::off);
        else
            sharedDefaults().remove(Settings::showActionPanelUsing.name());
        input->newDrag(true);
        drag({500, 500}, true);
        EXPECT_TRUE(state.dragging());
        EXPECT_FALSE(visible()) << "stored " << stored;
        input->release({500, 500});
    }
}

TEST_F(PanelActionWindowControllerTest, TheReleaseCheckClosesOnlyAwayFromThePanelAndItsCascade)
{
    input->newDrag(true);
    drag({600, 450}, true); // the panel: (200, 50) to (1000, 850)
    DirectoryPanel* cascade = openCascade();
    ASSERT_NE(cascade, nullptr);
    // The cascade lies at x 1400 to 1700, well right of the panel's edge at 1000, so its centre
    // tests the cascade's area and not the panel's.
    const QRect cascadeFrame = cascade->frameGeometry();
    struct Case {
        const char* what;
        QPoint pointer;
        bool staysOpen;
    };
    // The left edge at 200 belongs to the panel, while 200 + 800 = 1000 is the first point
    // outside. The last point is below the cascade, which ends at y 30, and right of the panel.
    const QList<Case> cases = {
        {"inside the panel", {600, 450}, true},    {"on the panel's left edge", {200, 450}, true},
        {"on its right edge", {1000, 450}, false}, {"over the cascade", cascadeFrame.center(), true},
        {"elsewhere", {1500, 950}, false},
    };
    for (const Case& c : cases) {
        // A case that closed the panel leaves nothing for the next one. The drag is still under
        // way, so another move with Control held reopens it, and the new cascade takes the same
        // place, which keeps cascadeFrame valid.
        if (!visible()) {
            drag({600, 450}, true);
            cascade = openCascade();
        }
        input->pointer = c.pointer;
        // Called directly so that the test need not wait for the timer's interval.
        controller->releaseCheck();
        EXPECT_EQ(visible(), c.staysOpen) << c.what;
    }
}

TEST_F(PanelActionWindowControllerTest, MouseUpOverTheCascadeKeepsItOpenElsewhereClosesEverything)
{
    input->newDrag(true);
    drag({600, 450}, true);
    DirectoryPanel* cascade = openCascade();
    // The drag ends here, yet panel and cascade stay so that the user can go on in the cascade.
    input->release(cascade->frameGeometry().center());
    EXPECT_FALSE(state.dragging());
    EXPECT_TRUE(visible());
    EXPECT_EQ(controller->panelWindow()->subPanel(), cascade);

    // No new drag is needed: a mouse-up elsewhere closes what the previous one left open, and
    // stops the timer too.
    input->release({1500, 950});
    EXPECT_FALSE(visible());
    EXPECT_EQ(controller->panelWindow()->subPanel(), nullptr);
    EXPECT_FALSE(controller->releaseTimer().isActive());
}

TEST_F(PanelActionWindowControllerTest, ADropOrARowClickClosesTheCascade)
{
    for (const QString& name : {Notifications::panelClose, Notifications::panelCloseChildren}) {
        // The cascade can be opened without showing the action panel. Each round needs a new one
        // because the previous notification closed it.
        openCascade();
        NotificationCenter::shared().post(name);
        EXPECT_EQ(controller->panelWindow()->subPanel(), nullptr) << name.toStdString();
    }
}

} // namespace

TEST_F(PanelActionWindowControllerTest, ANamedPanelWindowKeepsItsFrameUnderItsName)
{
    const QString name = QStringLiteral("EarlierActionPanelFrame");
    EXPECT_EQ(controller->panelWindow()->findChild<WindowFrameAutosave*>(), nullptr) << "the unnamed window keeps none";

    // The frame is kept as x, y, width and height separated by spaces. It must be stored before
    // the window is made, which is when it is read.
    sharedDefaults().setValue(name, QStringLiteral("120 80 400 360"));
    std::unique_ptr<PanelWindow> window(controller->makePanelWindow(name));
    EXPECT_EQ(window->geometry(), QRect(120, 80, 400, 360)) << "the kept frame is taken back at once";

    window->show();
    window->setGeometry(QRect(200, 160, 440, 400));
    window->close();
    EXPECT_EQ(WindowFrameAutosave::parse(sharedDefaults().stringValue(name).value_or(QString())),
              QRect(200, 160, 440, 400));

    // Kept somewhere no screen shows: brought back onto one.
    sharedDefaults().setValue(name, QStringLiteral("-5000 -5000 400 360"));
    std::unique_ptr<PanelWindow> lost(controller->makePanelWindow(name));
    // Touching the primary screen is enough; the window need not lie wholly inside it.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(lost->geometry()));
}
