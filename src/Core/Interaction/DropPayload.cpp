#include "Core/Interaction/DropPayload.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Platform/PlatformServices.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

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
    payload.urls = localFileUrls(drag);
    // In a Wayland session the watcher sees the buttons of X11 programs only: a release it saw may be an older one.
    std::optional<Qt::KeyboardModifiers> atRelease;
    if (const auto& input = platform().globalInput; input && !platform().waylandSession)
        atRelease = input->modifiersAtButtonRelease();
    payload.altHeld =
        atRelease ? atRelease->testFlag(Qt::AltModifier) : modifiers && modifiers().testFlag(Qt::AltModifier);
    payload.moveAllowed = drag.moveAllowed;
    return payload;
}

namespace {

// The absolute path of an existing local file the URL names, or an empty text. The path comes from the URL's bytes:
// a name that is not UTF-8 ("caf%E9") names that very file.
QString existingLocalPath(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return {};
    QString path = localPath(url);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!pathExists(path))
        return {};
    return path;
}

} // namespace

QList<QUrl> localFileUrls(const DragOffer& drag)
{
    QList<QUrl> result;
    if (!drag.announcesFiles || !drag.mime || !drag.mime->hasUrls())
        return result;
    for (const QUrl& url : drag.mime->urls()) {
        const QString path = existingLocalPath(url);
        if (!path.isEmpty())
            result.append(localFileUrl(path));
    }
    return result;
}

QList<QUrl> localDirectoryUrls(const DragOffer& drag)
{
    QList<QUrl> result;
    for (const QUrl& url : localFileUrls(drag)) {
        QString path = localPath(url);
        bool isFolder = false;
        if (!pathExists(path, &isFolder) || !isFolder)
            continue;
        if (!path.endsWith(QLatin1Char('/')))
            path.append(QLatin1Char('/'));
        result.append(localFileUrl(path));
    }
    return result;
}

bool offersLocalFiles(const DragOffer& drag)
{
    return !localFileUrls(drag).isEmpty();
}
