/*
 * Sends a message to the desktop's notification service and shows it in a message box if the bus
 * is not connected or the call returns an error. notify() does not wait for the service: the reply
 * handler decides between the two and emits shown(). Without a bus, window and signal both come
 * before notify() returns, so listeners must connect beforehand.
 */
#include "Platform/Linux/DesktopNotifier.h"

#include "Platform/LogStore.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMessageBox>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
}

void DesktopNotifier::notify(const QString& summary, const QString& body)
{
    if (!m_bus.isConnected()) {
        showWindow(summary, body);
        Q_EMIT shown(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("com.hollowreed.Quillmarsh")}};
    // Order and types must match the Notify signature: 0u, an unsigned ID, replaces no earlier
    // notification, and -1 leaves the display time to the service.
    call << QStringLiteral("Quillmarsh") << 0u << QStringLiteral("quillmarsh") << summary << body << QStringList()
         << hints << -1;
    // Asked without waiting: a slow notification service never holds up the program.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Summary and body are captured as copies for the window that may follow. If the notifier is
    // destroyed first, its child watcher goes too, and neither window nor signal appears.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, summary, body] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isError()) {
            Q_EMIT shown(true);
            return;
        }
        LogStore::shared().append(QStringLiteral("Notifications"),
                                  QStringLiteral("No desktop notification service answered (%1); a window says it.")
                                      .arg(reply.error().name()));
        showWindow(summary, body);
        Q_EMIT shown(false);
    });
}

void DesktopNotifier::showWindow(const QString& summary, const QString& body)
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quillmarsh"), summary, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("NotificationWindow"));
    box->setInformativeText(body);
    // Keeps markup characters in the summary literal; automatic detection could render them as
    // rich text.
    box->setTextFormat(Qt::PlainText);
    // Nobody keeps the pointer, so closing the box is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}
