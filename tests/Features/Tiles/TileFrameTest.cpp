#include "Features/Tiles/FlashBackground.h"
#include "Features/Tiles/TilePainting.h"
#include "Features/Tiles/TileStandardView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/Settings.h"
#include "Root/AppStateFixture.h"
#include "fakes/FakeInteraction.h"
#include "fakes/FakeTileService.h"
#include "support/LogLines.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TileFrameTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        QFile file(dir.filePath(QStringLiteral("report.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        files.setUrls({QUrl::fromLocalFile(file.fileName())});
        text.setText(QStringLiteral("just words"));
        service = std::make_shared<FakeTileService>();
    }

    // A frame in a shown window, as a folder tile builds it (hover expansion as `expands` says).
    TileTemplateView* makeFrame(bool expands = true, bool allowTap = true, ViewContext context = ViewContext::control,
                                bool allowDrop = true)
    {
        TileTemplateView::Options options;
        options.allowDrop = allowDrop;
        options.allowTap = allowTap;
        TileTemplateView::Environment env;
        env.allowHoverExpand = [expands] { return expands; };
        env.time = &clock;
        env.modifiers = [this] { return modifiers; };
        frame.reset();
        host = std::make_unique<QWidget>();
        host->resize(200, 200);
        frame.reset(
            new TileTemplateView(tile, state->tileFrameState(), context, service, options, env, nullptr, host.get()));
        frame->setGeometry(20, 10, 80, 80);
        host->show();
        return frame.get();
    }

    // Sends one drag event of the given kind to the frame's drop layer and answers it.
    template <typename Event>
    std::pair<bool, Qt::DropAction> send(const QMimeData& mime)
    {
        Event event(QPoint(40, 40), possible, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.get(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    std::pair<bool, Qt::DropAction> enter(const QMimeData& mime) { return send<QDragEnterEvent>(mime); }
    std::pair<bool, Qt::DropAction> move(const QMimeData& mime) { return send<QDragMoveEvent>(mime); }
    std::pair<bool, Qt::DropAction> drop(const QMimeData& mime) { return send<QDropEvent>(mime); }
    void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(frame.get(), &event);
    }
    // One drag update at time `t`.
    void updateAt(double t)
    {
        clock.now = t;
        move(files);
    }

    QTemporaryDir dir;
    QMimeData files, text;
    Tile tile = makeTile(0, 0, 2, 2, TileType::folder);
    std::shared_ptr<FakeTileService> service;
    FakeClock clock;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // What the drag's source allows.
    Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TileTemplateView> frame;
};

} // namespace

TEST_F(TileFrameTest, AsksTheServiceWithAltAsHeldNowAndTellsTheSourceCopy)
{
    struct Case {
        SettingDefaultAction setting;
        Qt::KeyboardModifiers held;
        DragOperation operation;
    };
    const Case cases[] = {
        {SettingDefaultAction::move, Qt::NoModifier, DragOperation::move},
        {SettingDefaultAction::move, Qt::AltModifier, DragOperation::copy},
        {SettingDefaultAction::copy, Qt::NoModifier, DragOperation::copy},
        {SettingDefaultAction::copy, Qt::AltModifier | Qt::ShiftModifier, DragOperation::move},
    };
    makeFrame();
    for (const Case& c : cases) {
        service->defaultAction = c.setting;
        modifiers = Qt::NoModifier;
        enter(files);
        // Alt is read anew at each update, not taken from the event.
        modifiers = c.held;
        const auto [accepted, action] = move(files);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(action, Qt::CopyAction); // whatever the tile does, the source never hears "move"
        EXPECT_EQ(frame->dropController()->dragUpdated(true), c.operation)
            << static_cast<int>(c.setting) << " " << c.held;
        leave();
    }

    // A source that allows only a move is told move.
    QDragEnterEvent moveOnly(QPoint(40, 40), Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &moveOnly);
    EXPECT_EQ(moveOnly.dropAction(), Qt::MoveAction);
    leave();
}

// What the tile offers while a copy-only source hovers is what its drop does: a copy, with Alt or without.
TEST_F(TileFrameTest, ASourceThatAllowsOnlyCopyingIsOfferedAndHandedACopy)
{
    makeFrame();
    service->defaultAction = SettingDefaultAction::move;
    possible = Qt::CopyAction;
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        modifiers = held;
        EXPECT_TRUE(enter(files).first);
        EXPECT_EQ(move(files).second, Qt::CopyAction);
        EXPECT_EQ(service->offered, DragOperation::copy) << held;
        service->offered.reset();
        clock.advance(100); // a rest tick goes by what the last event said
        EXPECT_EQ(service->offered, DragOperation::copy) << held;
        const auto [accepted, action] = drop(files);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(action, Qt::CopyAction);
        ASSERT_FALSE(service->drops.isEmpty());
        EXPECT_FALSE(service->drops.last().moveAllowed);
    }
    possible = Qt::CopyAction | Qt::MoveAction;
    enter(files);
    drop(files);
    EXPECT_TRUE(service->drops.last().moveAllowed);
}

// A browser's link or an archive's members come without a file list, however Qt presents them: the tile refuses the
// drag as it refuses text, and the log tells once per drag what it carried.
TEST_F(TileFrameTest, ADragThatAnnouncedNoFileListIsRefusedAndToldOfOncePerDrag)
{
    makeFrame();
    LogStore::shared().clear();
    const QString refused = QStringLiteral("Refused a drag without local files");
    fakes.incomingDrags->enter({"text/x-moz-url", "text/plain"});
    EXPECT_FALSE(enter(files).first) << "Qt lists the link's address as a URL, yet the drag offers no file";
    EXPECT_FALSE(move(files).first);
    leave();
    EXPECT_FALSE(enter(files).first); // another tile of the same drag
    EXPECT_FALSE(drop(files).first);
    EXPECT_TRUE(service->drops.isEmpty());
    ASSERT_EQ(logMessages().filter(refused).size(), 1) << logMessages().join('\n').toStdString();
    EXPECT_TRUE(logMessages().filter(refused)[0].startsWith(
        refused + QStringLiteral(": it carried a web link (text/x-moz-url, text/plain).")));

    fakes.incomingDrags->enter({"XdndDirectSave0", "text/plain"});
    EXPECT_FALSE(enter(files).first);
    fakes.incomingDrags->leave();
    EXPECT_FALSE(enter(text).first);
    ASSERT_EQ(logMessages().filter(refused).size(), 3);
    EXPECT_TRUE(logMessages().filter(refused)[1].contains("archive members (direct save)"));
    EXPECT_TRUE(logMessages().filter(refused)[2].contains("carried text (text/plain)"));

    fakes.incomingDrags->enter({"text/uri-list", "text/plain"});
    EXPECT_TRUE(enter(files).first);
    EXPECT_TRUE(drop(files).first);
    EXPECT_EQ(service->drops.size(), 1);
    EXPECT_EQ(logMessages().filter(refused).size(), 3);
}

TEST_F(TileFrameTest, DropReadsAltAtTheDropAndAnswersCopy)
{
    makeFrame();
    enter(files);
    modifiers = Qt::AltModifier; // pressed after the last update, just before the release
    const auto [accepted, action] = drop(files);
    ASSERT_EQ(service->drops.size(), 1);
    EXPECT_TRUE(service->drops.first().altHeld);
    EXPECT_EQ(service->drops.first().urls(), files.urls());
    EXPECT_TRUE(accepted);
    // The transfer moves the files itself; the source is told "copy" so that it never deletes them.
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_FALSE(frame->hovered());
}

TEST_F(TileFrameTest, RefusedAndForeignDropsAreReportedRefused)
{
    makeFrame();
    service->acceptDrops = false;
    enter(files);
    EXPECT_FALSE(drop(files).first);
    EXPECT_EQ(service->drops.size(), 1);

    // A drag of text alone is not offered to the tile, and its drop never reaches the service.
    service->acceptDrops = true;
    EXPECT_FALSE(enter(text).first);
    EXPECT_FALSE(frame->hovered());
    EXPECT_FALSE(drop(text).first);
    EXPECT_EQ(service->drops.size(), 1);

    // A tile that takes no drops refuses without asking the service.
    makeFrame(true, true, ViewContext::control, false);
    enter(files);
    EXPECT_FALSE(drop(files).first);
    EXPECT_EQ(service->drops.size(), 1);
}

TEST_F(TileFrameTest, MenuOpensOnceAtTheFirstUpdatePastTheDelay)
{
    Settings::showSubdirectoriesMenuTimeout.write(1.0);
    makeFrame();
    clock.now = 0.0;
    enter(files);
    EXPECT_TRUE(frame->isHoverExpandActivating());
    for (double t : {0.3, 0.6, 0.999})
        updateAt(t);
    EXPECT_TRUE(service->menuBounds.isEmpty());
    updateAt(1.0);
    ASSERT_EQ(service->menuBounds.size(), 1);
    EXPECT_EQ(service->menuBounds.first(), QRect(20, 10, 80, 80)); // the tile in its window's coordinates
    EXPECT_EQ(service->menuWindow, host.get());
    EXPECT_FALSE(frame->isHoverExpandActivating());
    for (double t : {1.2, 2.5, 4.0})
        updateAt(t);
    EXPECT_EQ(service->menuBounds.size(), 1);
}

TEST_F(TileFrameTest, LeavingRestartsTheClockAtTheNextEntry)
{
    Settings::showSubdirectoriesMenuTimeout.write(1.0);
    makeFrame();
    clock.now = 0.0;
    enter(files);
    updateAt(0.5);
    clock.now = 0.6;
    leave();
    EXPECT_FALSE(frame->isHoverExpandActivating());
    clock.now = 0.8;
    enter(files);
    updateAt(1.2);
    updateAt(1.79);
    EXPECT_TRUE(service->menuBounds.isEmpty());
    updateAt(1.8);
    EXPECT_EQ(service->menuBounds.size(), 1);
}

TEST_F(TileFrameTest, RestingPointerStillOpensTheMenu)
{
    Settings::showSubdirectoriesMenuTimeout.write(1.0);
    makeFrame();
    enter(files);
    EXPECT_TRUE(frame->dropController()->hoverClock().restTimerActive());
    clock.advance(950); // no drag event arrives while the pointer rests, only the rest ticks
    EXPECT_TRUE(service->menuBounds.isEmpty());
    clock.advance(50);
    EXPECT_EQ(service->menuBounds.size(), 1);
    EXPECT_FALSE(frame->dropController()->hoverClock().restTimerActive());
}

TEST_F(TileFrameTest, KindsThatDoNotExpandRunNoClock)
{
    makeFrame(false, false);
    service->fixedOperation = DragOperation::move;
    modifiers = Qt::AltModifier;
    EXPECT_TRUE(enter(files).first);
    EXPECT_EQ(frame->dropController()->dragUpdated(true), DragOperation::move);
    EXPECT_TRUE(frame->hovered());
    EXPECT_FALSE(frame->isHoverExpandActivating());
    EXPECT_FALSE(frame->dropController()->hoverClock().isRunning());
    EXPECT_FALSE(frame->dropController()->hoverClock().restTimerActive());
    updateAt(5.0);
    EXPECT_TRUE(service->menuBounds.isEmpty());
}

TEST_F(TileFrameTest, DropBeforeTheDelayClearsTheHoverLine)
{
    makeFrame();
    enter(files);
    updateAt(0.4);
    EXPECT_TRUE(frame->isHoverExpandActivating());
    drop(files);
    EXPECT_FALSE(frame->isHoverExpandActivating());
    EXPECT_FALSE(frame->dropController()->hoverClock().restTimerActive());
    updateAt(3.0);
    EXPECT_TRUE(service->menuBounds.isEmpty());
}

TEST_F(TileFrameTest, LeftClickTapsOnReleaseAndDarkensWhilePressed)
{
    makeFrame();
    // Clicks over the kind's content reach the frame.
    auto* content = new TileStandardView(tile, QIcon(), QStringLiteral("Invoices"), frame.get());
    content->setGeometry(frame->rect());
    content->show();
    QWidget* tap = content;
    ASSERT_TRUE(frame->takesTaps());
    QTest::mousePress(tap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(frame->hovered());
    EXPECT_EQ(service->taps, 0);
    // Out of the tile and back in with the button held: still one press, not a drag that comes back, and letting
    // go leaves the tile light.
    for (QPoint at : {QPoint(200, 10), QPoint(10, 10)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), tap->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(tap, &move);
        EXPECT_TRUE(frame->hovered());
    }
    QTest::mouseRelease(tap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(service->taps, 1);
    EXPECT_FALSE(frame->hovered());
    QTest::mousePress(tap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(tap, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200)); // released outside the tile
    EXPECT_EQ(service->taps, 2);
    EXPECT_FALSE(frame->hovered());

    // A double click as Qt delivers it: press, release, double-click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(10, 10), tap->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tap, &event);
    }
    EXPECT_EQ(service->taps, 4);
    QTest::mouseClick(tap, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(tap, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(service->taps, 4);

    makeFrame(true, false);
    EXPECT_FALSE(frame->takesTaps());
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(service->taps, 4);
}

// A shelf or script tile has no tap layer: a press-and-drag that leaves it and comes back darkens it like a drag.
TEST_F(TileFrameTest, APressDragThatReentersTheTileDarkensItUntilItLeavesOrLetsGo)
{
    makeFrame(false, false);
    QWidget* layer = frame.get();
    const auto mouse = [layer](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), layer->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(layer, &event);
    };
    const QPoint in(10, 10), out(200, 10);

    mouse(QEvent::MouseButtonPress, in, Qt::LeftButton);
    EXPECT_FALSE(frame->hovered()) << "a press alone does not darken a tile without taps";
    mouse(QEvent::MouseMove, QPoint(20, 20), Qt::LeftButton);
    EXPECT_FALSE(frame->hovered());
    mouse(QEvent::MouseMove, out, Qt::LeftButton);
    EXPECT_FALSE(frame->hovered());
    mouse(QEvent::MouseMove, in, Qt::LeftButton);
    EXPECT_TRUE(frame->hovered());
    EXPECT_FALSE(frame->dropController()->hoverClock().isRunning());
    mouse(QEvent::MouseMove, out, Qt::LeftButton);
    EXPECT_FALSE(frame->hovered());
    mouse(QEvent::MouseMove, in, Qt::LeftButton);
    EXPECT_TRUE(frame->hovered());
    mouse(QEvent::MouseButtonRelease, in, Qt::NoButton);
    EXPECT_FALSE(frame->hovered());

    // Moves without a button held are no press-and-drag.
    mouse(QEvent::MouseMove, out, Qt::NoButton);
    mouse(QEvent::MouseMove, in, Qt::NoButton);
    EXPECT_FALSE(frame->hovered());
    EXPECT_TRUE(service->menuBounds.isEmpty());
}

TEST_F(TileFrameTest, LayoutModeTakesAwayDropsClicksAndTheFocusRing)
{
    state->setFocusedTileId(tile.id);
    makeFrame();
    EXPECT_TRUE(frame->showsFocusRing());
    EXPECT_TRUE(frame->takesInput());

    // A press held as layout mode begins lets the tile go and never taps.
    QTest::mousePress(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(frame->hovered());
    state->enterLayoutMode();
    EXPECT_FALSE(frame->hovered());
    QTest::mouseRelease(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(frame->takesInput());
    EXPECT_FALSE(enter(files).first);
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(service->taps, 0);
    EXPECT_FALSE(frame->showsFocusRing());
    state->leaveLayoutMode();
    EXPECT_TRUE(frame->takesInput());
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(service->taps, 1);

    makeFrame(true, true, ViewContext::action);
    EXPECT_FALSE(frame->showsFocusRing());
}

TEST_F(TileFrameTest, PaintsTintHoverAndFocus)
{
    struct Case {
        TileColor tint;
        bool hovered;
        int alpha; // of the fill at the centre
    };
    const Case cases[] = {{TileColor::clear, false, 0}, {TileColor::red, false, 26}, {TileColor::blue, true, 51}};
    for (const Case& c : cases) {
        tile.tint = c.tint;
        makeFrame();
        if (c.hovered)
            enter(files);
        const QImage image = frame->grab().toImage();
        EXPECT_NEAR(image.pixelColor(40, 40).alpha(), c.alpha, 2) << static_cast<int>(c.tint);
        if (c.hovered)
            leave();
    }
    state->setFocusedTileId(tile.id);
    const QColor ring = frame->grab().toImage().pixelColor(40, 1);
    EXPECT_GT(ring.blue(), 200);
    EXPECT_GT(ring.alpha(), 200);
}

TEST(TileStandardView, IconSideAndTitleBySize)
{
    struct Case {
        TileSize size;
        int side;
        bool title;
    };
    const Case cases[] = {
        {{4, 2}, 36, true}, {{4, 4}, 64, true},  {{4, 1}, 32, true}, {{2, 1}, 24, true}, {{2, 2}, 36, true},
        {{2, 3}, 32, true}, {{1, 1}, 24, false}, {{1, 2}, 32, true}, {{3, 3}, 32, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TileStandardView::iconSide(c.size), c.side) << c.size.description().toStdString();
        EXPECT_EQ(TileStandardView::showsTitle(c.size), c.title) << c.size.description().toStdString();
    }
    // A 2x1 tile: the icon and a 42-point title side by side, 6 from each edge.
    const QRect bounds(0, 0, 80, 36);
    EXPECT_EQ(TileStandardView::iconRect({2, 1}, bounds), QRect(6, 6, 24, 24));
    EXPECT_EQ(TileStandardView::titleRect({2, 1}, bounds), QRect(32, 0, 42, 36));
}

TEST(FlashBackground, EachCallFlashesOnceAndReturnsToRest)
{
    FlashBackground* flash = FlashBackground::success(nullptr);
    const std::unique_ptr<FlashBackground> owner(flash);
    int changes = 0;
    QObject::connect(flash, &FlashBackground::changed, [&] { ++changes; });
    const auto painted = [flash] {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        flash->paint(p, QRectF(0, 0, 80, 80));
        p.end();
        return image.pixelColor(40, 40);
    };
    EXPECT_FALSE(flash->isFlashing());
    EXPECT_EQ(painted().alpha(), 0) << "nothing drawn at rest";
    flash->flash();
    EXPECT_TRUE(flash->isFlashing());
    EXPECT_TRUE(waitUntil([&] { return flash->phase() > 0.5; }, 1000));
    const QColor lit = painted();
    EXPECT_GT(lit.green(), lit.red());
    EXPECT_GT(lit.alpha(), 0);
    EXPECT_TRUE(waitUntil([&] { return !flash->isFlashing(); }, 2000));
    EXPECT_EQ(flash->phase(), 0.0);
    EXPECT_EQ(painted().alpha(), 0);
    // The tile is asked to paint at each step, the last one at rest.
    EXPECT_GT(changes, 2);
}
