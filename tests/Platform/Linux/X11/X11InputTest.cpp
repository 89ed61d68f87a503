// The X11 layers against a real X server (the display of the test run): skipped when there is none.
#include "Platform/DefaultsStore.h"
#include "Platform/GlobalShortcut.h"
#include "Platform/Linux/X11/X11Connection.h"
#include "Platform/Linux/X11/X11GlobalInputMonitor.h"
#include "Platform/Linux/X11/X11GlobalShortcut.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class X11InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server";
        // A server that just lost its last client resets and refuses connections for a moment.
        waitUntil([this] { return (other = XOpenDisplay(nullptr)) != nullptr; }, 3000);
        ASSERT_NE(other, nullptr);
        QString problem;
        connection = X11Connection::open(&problem);
        ASSERT_TRUE(connection) << problem.toStdString();
    }
    void TearDown() override
    {
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished();
        }
        if (other)
            XCloseDisplay(other);
    }

    // Another program owns the drag selection, answering as `mode` says (see xdnd_owner).
    void startDragSource(const char* mode)
    {
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished();
        }
        owner.start(QStringLiteral(XDND_OWNER), {QString::fromLatin1(mode)});
        ASSERT_TRUE(owner.waitForReadyRead(5000));
    }

    std::shared_ptr<X11Connection> connection;
    Display* other = nullptr;
    QProcess owner;
};

TEST_F(X11InputTest, AtomsAskedTogetherAreInTheOrderAskedAndTheServersOwn)
{
    // One name the server knows from the start, one a drag brings, and one only this program makes.
    const QList<QByteArray> names{"WM_NAME", "XdndSelection", "QUILLMARSH_DRAG_TARGETS_3"};
    const std::vector<unsigned long> together = connection->atoms(names);
    ASSERT_EQ(together.size(), std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(together[i], XInternAtom(other, names[i].constData(), False)) << names[i].constData();
}

TEST_F(X11InputTest, EachNewDragOwnerCountsAndItsFileTypesAreAskedOnceWithoutBlocking)
{
    QString problem;
    auto monitor = X11GlobalInputMonitor::create(connection, &problem);
    ASSERT_TRUE(monitor) << problem.toStdString();
    monitor->start();
    QSignalSpy answers(monitor.get(), &GlobalInputMonitor::dragOffersFileUrlsAnswered);

    struct Case {
        const char* mode;
        bool offers;
    };
    for (const Case c : {Case{"uri", true}, Case{"text", false}, Case{"silent", false}}) {
        SCOPED_TRACE(c.mode);
        const int before = monitor->dragChangeCount();
        startDragSource(c.mode);
        ASSERT_TRUE(waitUntil([&] { return monitor->dragChangeCount() == before + 1; }));
        answers.clear();
        QElapsedTimer asking;
        asking.start();
        monitor->requestDragOffersFileUrls(monitor->dragChangeCount());
        // The question goes out; the answer comes through the event loop (a silent source: after the time limit).
        EXPECT_LT(asking.elapsed(), X11GlobalInputMonitor::targetsTimeoutMs / 2);
        ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }, 3 * X11GlobalInputMonitor::targetsTimeoutMs));
        EXPECT_EQ(answers.first().at(0).toInt(), monitor->dragChangeCount());
        EXPECT_EQ(answers.first().at(1).toBool(), c.offers);
    }

    // Asked again about a drag it knows, it answers from what it learnt, even when the source is gone.
    startDragSource("uri");
    const int count = monitor->dragChangeCount() + 1;
    ASSERT_TRUE(waitUntil([&] { return monitor->dragChangeCount() == count; }));
    answers.clear();
    monitor->requestDragOffersFileUrls(count);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }));
    owner.kill();
    owner.waitForFinished();
    monitor->requestDragOffersFileUrls(count);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers.last().at(1).toBool());
}

TEST_F(X11InputTest, ATargetsReplyCountsOnlyForTheDragThatAskedIt)
{
    QString problem;
    auto monitor = X11GlobalInputMonitor::create(connection, &problem);
    ASSERT_TRUE(monitor) << problem.toStdString();
    monitor->start();
    QSignalSpy answers(monitor.get(), &GlobalInputMonitor::dragOffersFileUrlsAnswered);
    // The next line the source prints, which must be `expected`.
    auto expectLine = [](QProcess& source, const QByteArray& expected) {
        QElapsedTimer waiting;
        waiting.start();
        while (!source.canReadLine() && waiting.elapsed() < 5000)
            source.waitForReadyRead(100);
        EXPECT_EQ(source.readLine().trimmed(), expected);
    };
    auto startSlowSource = [&](QProcess& source, const char* mode) {
        const int before = monitor->dragChangeCount();
        source.start(QStringLiteral(XDND_OWNER), {QString::fromLatin1(mode), QStringLiteral("late")});
        expectLine(source, "ready");
        EXPECT_TRUE(waitUntil([&] { return monitor->dragChangeCount() == before + 1; }));
        return monitor->dragChangeCount();
    };
    auto ask = [&](QProcess& source, int drag) {
        monitor->requestDragOffersFileUrls(drag);
        expectLine(source, "asked");
    };
    auto letAnswer = [&](QProcess& source) {
        source.write("answer\n");
        expectLine(source, "answered");
    };

    // Drag A offers files; its source answers only after drag B (text only) started and asked, before B answers:
    // in time for A's request, and after A's request gave up.
    for (const bool aTimesOut : {false, true}) {
        SCOPED_TRACE(aTimesOut ? "A's answer comes after its time limit" : "A's answer comes in time");
        QProcess sourceA;
        QProcess sourceB;
        const int dragA = startSlowSource(sourceA, "uri");
        answers.clear();
        ask(sourceA, dragA);
        if (aTimesOut) {
            ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }, 3 * X11GlobalInputMonitor::targetsTimeoutMs));
            answers.clear();
        }
        const int dragB = startSlowSource(sourceB, "text");
        ask(sourceB, dragB);
        // The sources reply in this order, each once the server has its reply.
        letAnswer(sourceA);
        letAnswer(sourceB);
        ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty() && answers.last().at(0).toInt() == dragB; }));

        QList<std::pair<int, bool>> got;
        for (const QList<QVariant>& a : answers)
            got.append({a.at(0).toInt(), a.at(1).toBool()});
        QList<std::pair<int, bool>> expected{{dragB, false}};
        if (!aTimesOut)
            expected.prepend({dragA, true});
        EXPECT_EQ(got, expected);
        for (QProcess* source : {&sourceA, &sourceB}) {
            source->kill();
            source->waitForFinished();
        }
    }
}

TEST_F(X11InputTest, RelativeMotionWithTheButtonHeldIsADragAndCarriesTheControlKey)
{
    QString problem;
    auto monitor = X11GlobalInputMonitor::create(connection, &problem);
    ASSERT_TRUE(monitor) << problem.toStdString();
    monitor->start();
    QSignalSpy dragged(monitor.get(), &GlobalInputMonitor::leftMouseDragged);
    QSignalSpy released(monitor.get(), &GlobalInputMonitor::leftMouseUp);
    const int control = XKeysymToKeycode(other, XK_Control_L);

    XTestFakeMotionEvent(other, -1, 300, 300, 0);
    XTestFakeButtonEvent(other, 1, True, 0);
    XTestFakeKeyEvent(other, control, True, 0);
    XTestFakeRelativeMotionEvent(other, 5, 3, 0);
    XFlush(other);
    ASSERT_TRUE(waitUntil([&] { return !dragged.isEmpty(); }));
    EXPECT_TRUE(monitor->controlHeld());
    EXPECT_TRUE(monitor->leftButtonHeld());
    EXPECT_EQ(dragged.last().at(0).toPoint(), QPoint(305, 303));

    XTestFakeKeyEvent(other, control, False, 0);
    XTestFakeRelativeMotionEvent(other, 5, 0, 0);
    XFlush(other);
    ASSERT_TRUE(waitUntil([&] { return dragged.last().at(0).toPoint() == QPoint(310, 303); }));
    EXPECT_FALSE(monitor->controlHeld());

    XTestFakeButtonEvent(other, 1, False, 0);
    XFlush(other);
    ASSERT_TRUE(waitUntil([&] { return !released.isEmpty(); }));
    EXPECT_FALSE(monitor->leftButtonHeld());

    // Moving without the button is no drag.
    dragged.clear();
    XTestFakeRelativeMotionEvent(other, 5, 0, 0);
    XFlush(other);
    QTest::qWait(100);
    EXPECT_TRUE(dragged.isEmpty());
}

// The modifiers held when a button went up are kept as the server saw them in order, for the drop that follows: Alt let
// go right after the button (in the same burst of events) still counts as held.
TEST_F(X11InputTest, TheModifiersHeldWhenAButtonWentUpAreKeptForTheDrop)
{
    QString problem;
    auto monitor = X11GlobalInputMonitor::create(connection, &problem);
    ASSERT_TRUE(monitor) << problem.toStdString();
    monitor->start();
    EXPECT_EQ(monitor->modifiersAtButtonRelease(), std::nullopt);
    const int alt = XKeysymToKeycode(other, XK_Alt_L);

    for (int round = 0; round < 5; ++round) {
        XTestFakeButtonEvent(other, 1, True, 0);
        XTestFakeKeyEvent(other, alt, True, 0);
        XSync(other, False);
        EXPECT_EQ(monitor->modifiersAtButtonRelease(), std::nullopt) << "a button is held";
        XTestFakeButtonEvent(other, 1, False, 0);
        XTestFakeKeyEvent(other, alt, False, 0);
        XSync(other, False);
        XkbStateRec now{};
        XkbGetState(other, XkbUseCoreKbd, &now);
        EXPECT_EQ(now.mods & Mod1Mask, 0u);
        EXPECT_EQ(monitor->modifiersAtButtonRelease(), Qt::KeyboardModifiers(Qt::AltModifier)) << round;
    }

    // Alt pressed only after the button went up does not count, and a wheel step changes nothing.
    XTestFakeButtonEvent(other, 1, True, 0);
    XTestFakeButtonEvent(other, 1, False, 0);
    XTestFakeKeyEvent(other, alt, True, 0);
    XTestFakeButtonEvent(other, 5, True, 0);
    XTestFakeButtonEvent(other, 5, False, 0);
    XTestFakeKeyEvent(other, alt, False, 0);
    XSync(other, False);
    EXPECT_EQ(monitor->modifiersAtButtonRelease(), Qt::KeyboardModifiers());
}

TEST_F(X11InputTest, AShortcutAnotherProgramHoldsIsInUseAndTheStoreDecidesWhatIsGrabbed)
{
    QTemporaryDir dir;
    DefaultsStore store(dir.filePath(QStringLiteral("store.json")));
    const int j = XKeysymToKeycode(other, XK_j);
    XGrabKey(other, j, ControlMask | Mod1Mask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    store.setValue(kShowPanelShortcutKey, QStringLiteral("Ctrl+Alt+J"));
    X11GlobalShortcut shortcut(connection, store);
    EXPECT_EQ(shortcut.problem(), QStringLiteral("in use"));
    QString error;
    EXPECT_FALSE(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J")), &error));
    EXPECT_EQ(error, QStringLiteral("in use"));

    // A free combination is taken, and the key press and release toggle once.
    ASSERT_TRUE(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")), &error));
    EXPECT_TRUE(shortcut.problem().isEmpty());
    EXPECT_EQ(store.stringValue(kShowPanelShortcutKey), QStringLiteral("Ctrl+Alt+L"));
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    const int keys[] = {XKeysymToKeycode(other, XK_Control_L), XKeysymToKeycode(other, XK_Alt_L),
                        XKeysymToKeycode(other, XK_l)};
    for (int key : keys)
        XTestFakeKeyEvent(other, key, True, 0);
    XFlush(other);
    QTest::qWait(100);
    EXPECT_TRUE(activated.isEmpty()); // not before the release
    for (int key : keys)
        XTestFakeKeyEvent(other, key, False, 0);
    XFlush(other);
    ASSERT_TRUE(waitUntil([&] { return activated.size() == 1; }));

    // Reset user defaults: the combination is let go, so another program can take it.
    store.clear();
    ASSERT_TRUE(waitUntil([&] { return shortcut.shortcut().isEmpty(); }));
    const int l = XKeysymToKeycode(other, XK_l);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) -> int {
        ADD_FAILURE() << "the combination is still held (error " << int(e->error_code) << ")";
        return 0;
    });
    XGrabKey(other, l, ControlMask | Mod1Mask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    XSetErrorHandler(previous);
    XUngrabKey(other, l, ControlMask | Mod1Mask, DefaultRootWindow(other));
    XUngrabKey(other, j, ControlMask | Mod1Mask, DefaultRootWindow(other));
    XSync(other, False);
}

TEST_F(X11InputTest, AHeldShortcutTogglesOnceAtTheReleaseEvenWhenItsModifiersGoFirst)
{
    QTemporaryDir dir;
    DefaultsStore store(dir.filePath(QStringLiteral("store.json")));
    store.setValue(kShowPanelShortcutKey, QStringLiteral("Ctrl+Alt+L"));
    X11GlobalShortcut shortcut(connection, store);
    ASSERT_TRUE(shortcut.problem().isEmpty());
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    const int control = XKeysymToKeycode(other, XK_Control_L);
    const int alt = XKeysymToKeycode(other, XK_Alt_L);
    const int l = XKeysymToKeycode(other, XK_l);
    auto key = [&](int code, bool down) {
        XTestFakeKeyEvent(other, code, down, 0);
        XFlush(other);
        QTest::qWait(30);
    };

    // The server's auto-repeat starts soon, so the held key repeats within the test; the display's own rate comes
    // back whatever happens.
    unsigned int delay = 0, interval = 0;
    ASSERT_TRUE(XkbGetAutoRepeatRate(other, XkbUseCoreKbd, &delay, &interval));
    XkbSetAutoRepeatRate(other, XkbUseCoreKbd, 100, 20);
    XSync(other, False);
    const std::shared_ptr<void> restoreRate(nullptr, [&](void*) {
        XkbSetAutoRepeatRate(other, XkbUseCoreKbd, delay, interval);
        XSync(other, False);
    });

    // Held with its modifiers, then Control and Alt let go while the key goes on repeating, then the key: one
    // toggle, at its release.
    key(control, true);
    key(alt, true);
    key(l, true);
    QTest::qWait(200);
    key(control, false);
    key(alt, false);
    QTest::qWait(200);
    EXPECT_TRUE(activated.isEmpty()) << "a repeat toggled";
    key(l, false);
    ASSERT_TRUE(waitUntil([&] { return activated.size() == 1; })) << "the release after the repeats toggled nothing";
    QTest::qWait(100);
    EXPECT_EQ(activated.size(), 1);
}

} // namespace
