// The window-manager hints against a real X server (the display of the test run): skipped when there is none.
#include "Platform/Linux/X11/X11WindowHints.h"
#include "Platform/Linux/X11/X11Connection.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

// The order of the root window's children is the stacking order: a window inside another (as a window manager's frame
// holds a program's window) stands where its outer window stands, and a window no longer there is left out.
TEST(X11WindowHints, StackingOrderIsTheOrderOfTheRootWindowsChildren)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X server";
    Display* other = nullptr;
    waitUntil([&other] { return (other = XOpenDisplay(nullptr)) != nullptr; }, 3000);
    ASSERT_NE(other, nullptr);
    QString problem;
    const std::shared_ptr<X11Connection> connection = X11Connection::open(&problem);
    ASSERT_TRUE(connection) << problem.toStdString();
    X11WindowHints hints(connection);

    const Window root = DefaultRootWindow(other);
    const auto window = [other](Window parent) {
        const Window made = XCreateSimpleWindow(other, parent, 10, 10, 50, 50, 0, 0, 0);
        XMapWindow(other, made);
        return made;
    };
    const Window frame = window(root);
    const Window inFrame = window(frame);
    const Window plain = window(root);
    const Window gone = window(root);
    XDestroyWindow(other, gone);
    XSync(other, False);
    const QList<quintptr> asked{quintptr(plain), quintptr(gone), quintptr(inFrame)};
    EXPECT_EQ(hints.stackingOrder(asked), (QList<quintptr>{quintptr(inFrame), quintptr(plain)}));

    XRaiseWindow(other, frame);
    XSync(other, False);
    EXPECT_EQ(hints.stackingOrder(asked), (QList<quintptr>{quintptr(plain), quintptr(inFrame)}));

    XDestroyWindow(other, frame);
    XDestroyWindow(other, plain);
    XCloseDisplay(other);
}
