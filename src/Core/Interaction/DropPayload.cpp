/*
 * Turns a drag's URLs into absolute local paths that exist. A DragOffer is taken from the Qt event
 * first; draggedUrls() then yields its URLs unless no file list was announced, and
 * existingLocalPath() filters them one by one. The path lists, the URL lists and
 * DropPayload::read() build on these two steps, so they agree on what counts as a dropped file.
 */
#include "Core/Interaction/DropPayload.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Platform/PlatformServices.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <utility>

Qt::KeyboardModifiers liveKeyboardModifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}

DragOffer DragOffer::of(const QDropEvent* event)
{
    DragOffer drag;
    drag.mime = event->mimeData();
    drag.moveAllowed = event->possibleActions().testFlag(Qt::MoveAction);
    // Qt names the source only of a drag started in this program.
    if (!event->source() && platform().incomingDrags)
        if (const auto announced = platform().incomingDrags->current())
            drag.announcesFiles = announced->formats.contains(QLatin1String("text/uri-list"));
    return drag;
}

DropPayload DropPayload::read(const DragOffer& drag, const ModifierReader& modifiers)
{
    DropPayload payload;
    payload.paths = localFilePaths(drag);
    // In a Wayland session the watcher sees the buttons of X11 programs only: a release it saw may be an older one.
    std::optional<Qt::KeyboardModifiers> atRelease;
    if (const auto& input = platform().globalInput; input && !platform().waylandSession)
        atRelease = input->modifiersAtButtonRelease();
    // A recorded release decides alone, even when it says Alt was up. The reader is asked only
    // without one, and an empty reader counts as Alt not held.
    payload.altHeld =
        atRelease ? atRelease->testFlag(Qt::AltModifier) : modifiers && modifiers().testFlag(Qt::AltModifier);
    payload.moveAllowed = drag.moveAllowed;
    return payload;
}

QList<QUrl> DropPayload::urls() const
{
    return localFileUrls(paths);
}

namespace {

// The drag's URLs, or none when it announced no file list.
QList<QUrl> draggedUrls(const DragOffer& drag)
{
    // A default DragOffer carries no data, so null is tested before hasUrls().
    if (!drag.announcesFiles || !drag.mime || !drag.mime->hasUrls())
        return {};
    return drag.mime->urls();
}

// existingLocalPath(), also saying whether it is a folder.
QString existingLocalPath(const QUrl& url, bool* isFolder)
{
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return {};
    QString path = localPath(url);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    // Stops at one character so that the root "/" survives; "/a//" becomes "/a".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!pathExists(path, isFolder))
        return {};
    return path;
}

} // namespace

QString existingLocalPath(const QUrl& url)
{
    return existingLocalPath(url, nullptr);
}

QStringList existingLocalPaths(const QList<QUrl>& urls)
{
    QStringList result;
    for (const QUrl& url : urls) {
        if (QString path = existingLocalPath(url); !path.isEmpty())
            result.append(std::move(path));
    }
    return result;
}

QStringList localFilePaths(const DragOffer& drag)
{
    return existingLocalPaths(draggedUrls(drag));
}

QList<QUrl> localFileUrls(const DragOffer& drag)
{
    return localFileUrls(localFilePaths(drag));
}

QList<QUrl> localFileUrls(const QStringList& paths)
{
    QList<QUrl> result;
    result.reserve(paths.size());
    for (const QString& path : paths)
        result.append(localFileUrl(path));
    return result;
}

QList<QUrl> localDirectoryUrls(const DragOffer& drag)
{
    QList<QUrl> result;
    for (const QUrl& url : draggedUrls(drag)) {
        // The early returns of existingLocalPath() leave this untouched, so it starts false and
        // the path is tested first.
        bool isFolder = false;
        QString path = existingLocalPath(url, &isFolder);
        if (path.isEmpty() || !isFolder)
            continue;
        // Only the root still ends in "/" here, and it must not become "//".
        if (!path.endsWith(QLatin1Char('/')))
            path.append(QLatin1Char('/'));
        result.append(localFileUrl(path));
    }
    return result;
}

bool offersLocalFiles(const DragOffer& drag)
{
    const QList<QUrl> urls = draggedUrls(drag);
    // Stops at the first URL that names an existing file, so the later ones are not looked up.
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return !existingLocalPath(url).isEmpty(); });
}
