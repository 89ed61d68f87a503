/*
 * Follows a notification down both of its routes: a Notify call to the desktop's service over
 * D-Bus, or a message box when no bus or no service answers. PrivateBus starts a daemon and hands
 * out named connections to it, and FakeNotificationService sits on one of them to record and
 * answer calls. The bus test runs the notifier with the service present, then withdraws the
 * service and notifies again. The shown signal tells the routes apart, with true for the service
 * and false for the window.
 */
#include "Platform/Linux/DesktopNotifier.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A private session bus of this test: a dbus-daemon of its own, gone with the object. It starts no service on demand:
// its configuration names no folder of activation files, so a notification daemon installed on the machine (whose
// file the standard session configuration would read) never answers in place of the test's own.
struct PrivateBus {
    // Declared first so that it is destroyed last: the folder holds the daemon's configuration and
    // socket.
    QTemporaryDir dir;
    QProcess daemon;
    // Stays empty if writing the configuration or starting the daemon fails, so users must check
    // it before connecting.
    QString address;
    PrivateBus()
    {
        const QString config = dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:tmpdir="
                   + dir.path().toUtf8()
                   + "</listen>\n"
                     "  <auth>EXTERNAL</auth>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                     "    <allow eavesdrop=\"true\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n");
        file.close();
        // Without forking, the daemon stays the direct child that kill() reaches; descriptor 1
        // sends its address to standard output, where it is read below.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // Waits for a whole line, since the address could otherwise be read half written; trimming
        // drops the line break.
        if (daemon.waitForStarted(5000) && waitUntil([&] { return daemon.canReadLine(); }, 5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    // Qt keeps connections under their name for the whole process: asking again for a name in use
    // returns the open connection, and disconnecting goes by name as well.
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address, name); }
};

// The desktop's notification service as the bus shows it: it keeps every call and answers with an id.
class FakeNotificationService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.append(message);
        // The id goes back as an unsigned 32-bit value, the type Notify returns. Without a reply
        // the caller would be left waiting for its timeout.
        connection.send(message.createReply(QVariant::fromValue(7u)));
        return true;
    }
    QList<QDBusMessage> calls;
};

// Looks only at visible windows, which lets the closing loop below end: a closed box is hidden
// even while its object still exists.
QMessageBox* notificationWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->objectName() == QLatin1String("NotificationWindow") && box->isVisible())
            return box;
    return nullptr;
}

void closeNotificationWindows()
{
    while (QMessageBox* box = notificationWindow())
        box->close();
    // Carries out pending deleteLater requests now, so that a box which deletes itself on closing
    // does not linger into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(DesktopNotifier, WithoutASessionBusASmallWindowSaysIt)
{
    // A name never connected gives a disconnected QDBusConnection, the same state as a desktop
    // without a session bus.
    DesktopNotifier notifier(QDBusConnection(QStringLiteral("no such connection")));
    notifier.notify(QStringLiteral("Quillmarsh is up to date."), QStringLiteral("Version 2.4 is the newest."));
    // Looked up without running the event loop, so notify must have shown the window by the time
    // it returns.
    QMessageBox* box = notificationWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Quillmarsh is up to date."));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Version 2.4 is the newest."));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    closeNotificationWindows();
}

TEST(DesktopNotifier, TheDesktopsServiceGetsTheNotificationAndAMissingServiceLeavesItToTheWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh installs it)";
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    {
        QDBusConnection server = bus.connect(QStringLiteral("notification-server"));
        FakeNotificationService service;
        // The object is registered before the name, so a call that finds the name owned also finds
        // its handler.
        ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotifier notifier(bus.connect(QStringLiteral("notifier")));
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        notifier.notify(QStringLiteral("Quillmarsh 2.5 is available."), QStringLiteral("You are running 2.4."));
        // Waiting runs the event loop, which this thread needs both for the fake to answer and for
        // the notifier to see the reply.
        ASSERT_TRUE(shown.wait(5000));
        EXPECT_EQ(shown.first().first().toBool(), true);
        ASSERT_EQ(service.calls.size(), 1);
        const QDBusMessage call = service.calls.first();
        EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.Notifications"));
        EXPECT_EQ(call.member(), QStringLiteral("Notify"));
        const QList<QVariant> args = call.arguments();
        // Notify takes eight arguments; positions 0, 3 and 4 are the application name, the summary
        // and the body.
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("Quillmarsh"));
        EXPECT_EQ(args.at(3).toString(), QStringLiteral("Quillmarsh 2.5 is available."));
        EXPECT_EQ(args.at(4).toString(), QStringLiteral("You are running 2.4."));
        EXPECT_EQ(notificationWindow(), nullptr);
        // With the name given up and no activation on this bus, the next Notify call has no
        // receiver and fails.
        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }
    // Reuses the connection opened under this name above, which is still open because only the
    // server's was disconnected.
    DesktopNotifier alone(bus.connect(QStringLiteral("notifier")));
    QSignalSpy shown(&alone, &DesktopNotifier::shown);
    alone.notify(QStringLiteral("The check for updates failed."), QStringLiteral("offline"));
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.first().first().toBool(), false);
    ASSERT_NE(notificationWindow(), nullptr);
    EXPECT_EQ(notificationWindow()->text(), QStringLiteral("The check for updates failed."));
    closeNotificationWindows();
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
}
