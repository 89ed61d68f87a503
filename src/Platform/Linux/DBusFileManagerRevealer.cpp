/*
 * Asks the file manager on the session bus to show items or a folder, and opens a folder with the
 * desktop's default handler if the bus is down or the call fails. Both public requests drop URLs
 * that are not local and meet in call(), which returns without waiting for the answer.
 */
#include "Platform/Linux/DBusFileManagerRevealer.h"

#include "Platform/LogStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace {
void openWithDesktop(const QUrl& folder)
{
    if (!folder.isLocalFile() || !QDesktopServices::openUrl(folder))
        LogStore::shared().append(QStringLiteral("FileManager"),
                                  QStringLiteral("No file manager could show ") + folder.toString());
}
} // namespace

QStringList DBusFileManagerRevealer::encodedUris(const QList<QUrl>& urls)
{
    QStringList uris;
    for (const QUrl& url : urls)
        uris.append(QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)));
    return uris;
}

void DBusFileManagerRevealer::revealItems(const QList<QUrl>& items)
{
    QList<QUrl> local;
    for (const QUrl& url : items) {
        if (url.isLocalFile())
            local.append(url);
    }
    if (local.isEmpty())
        return;
    // Trailing slashes would make the folder its own parent: "/home/docs/" has to become
    // "/home/docs" for absolutePath() to give "/home". A lone "/" is kept. The fallback opens the
    // parent of the first item only, even if the others lie elsewhere.
    QString path = local.first().toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    call(QStringLiteral("ShowItems"), local, QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void DBusFileManagerRevealer::showFolder(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return;
    call(QStringLiteral("ShowFolders"), {folder}, folder);
}

void DBusFileManagerRevealer::call(const QString& method, const QList<QUrl>& urls, const QUrl& fallbackFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openWithDesktop(fallbackFolder);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("/org/freedesktop/FileManager1"),
                                                          QStringLiteral("org.freedesktop.FileManager1"), method);
    // ShowItems and ShowFolders take the URIs and a startup ID, left empty here.
    message << encodedUris(urls) << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000));
    // The handler captures the folder by value and not this, so it works even after the revealer
    // is gone. The watcher has no parent and must delete itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallbackFolder](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<> reply = *w;
                         if (reply.isError())
                             openWithDesktop(fallbackFolder);
                         w->deleteLater();
                     });
}
