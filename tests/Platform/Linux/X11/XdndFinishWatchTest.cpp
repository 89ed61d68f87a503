// When the drop of one of this program's drags counts as taken by its target, from what the target announces and
// reports (against a real X server: skipped when there is none).
#include "Platform/Linux/X11/XdndFinishWatch.h"
#include "Platform/Linux/X11/QtXcb.h"
#include "support/TestEnvironment.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <optional>

namespace {

class XdndFinishWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server";
        // A server that just lost its last client resets and refuses connections for a moment.
        waitUntil(
            [this] {
                if (connection)
                    xcb_disconnect(connection);
                connection = xcb_connect(nullptr, nullptr);
                return xcb_connection_has_error(connection) == 0;
            },
            3000);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    void TearDown() override
    {
        if (connection)
            xcb_disconnect(connection);
    }

    quint32 atom(const char* name) { return internXcbAtom(connection, name); }

    quint32 window()
    {
        const quint32 id = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return id;
    }

    // A drop target's window announcing XDND `version` (none when 0), itself or through a proxy window.
    quint32 targetWindow(quint32 version, bool throughProxy)
    {
        const quint32 target = window();
        quint32 announcer = target;
        if (throughProxy) {
            announcer = window();
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target, atom("XdndProxy"), XCB_ATOM_WINDOW, 32, 1,
                                &announcer);
        }
        if (version != 0)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, announcer, atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                                &version);
        return target;
    }

    // Hands the watch a message of `type` from the target `window`, its second item `flags`, as Qt's connection
    // would.
    void receive(XdndFinishWatch& watch, const char* type, quint32 window, quint32 flags)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE | 0x80;
        message.format = 32;
        message.type = atom(type);
        message.data.data32[0] = window;
        message.data.data32[1] = flags;
        watch.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &message, nullptr);
    }

    xcb_connection_t* connection = nullptr;
    quint32 root = 0;
};

TEST_F(XdndFinishWatchTest, ADropFailsWhenItsTargetSaysSoOrOwesAFinishAndSendsNone)
{
    enum class Finish { none, succeeded, failed };
    struct Case {
        const char* what;
        bool answered; // an XdndStatus came from the target
        quint32 version;
        bool throughProxy;
        bool droppedInside; // the drag crossed the target, then ended on a window of this program
        Finish finish;
        bool failed;
    };
    const Case cases[] = {
        {"a target of version 5 that took the drop", true, 5, false, false, Finish::succeeded, false},
        {"a target of version 5 that could not take it", true, 5, false, false, Finish::failed, true},
        {"a target of version 5 that never finishes (it never got the data)", true, 5, false, false, Finish::none,
         true},
        {"the same, announced through its proxy window", true, 5, true, false, Finish::none, true},
        {"a target of version 4, which never reports a result", true, 4, false, false, Finish::none, false},
        {"a target of version 4 finishing with the flag undefined then", true, 4, false, false, Finish::failed, false},
        {"a window that announces no version", true, 0, false, false, Finish::none, false},
        {"no target of another program", false, 5, false, false, Finish::none, false},
        {"a target of version 5 crossed on the way to a window of this program", true, 5, false, true, Finish::none,
         false},
    };
    for (const Case& c : cases) {
        XdndFinishWatch watch(connection, 50);
        const quint32 target = targetWindow(c.version, c.throughProxy);
        watch.dragStarting();
        if (c.answered)
            receive(watch, "XdndStatus", target, 1);
        if (c.droppedInside)
            watch.droppedInside();
        std::optional<bool> failed;
        QObject context;
        watch.awaitLastDrop(&context, [&failed](bool f) { failed = f; });
        if (c.finish != Finish::none)
            receive(watch, "XdndFinished", target, c.finish == Finish::succeeded ? 1 : 0);
        ASSERT_TRUE(waitUntil([&failed] { return failed.has_value(); })) << c.what;
        EXPECT_EQ(*failed, c.failed) << c.what;
    }
}

} // namespace
