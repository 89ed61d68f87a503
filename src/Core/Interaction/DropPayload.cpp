#include "Core/Interaction/DropPayload.h"

#include "Model/LocalPath.h"

#include <QGuiApplication>
#include <QMimeData>

Qt::KeyboardModifiers liveKeyboardModifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}

DropPayload DropPayload::read(const QMimeData* mime, const ModifierReader& modifiers)
{
    DropPayload payload;
    payload.urls = localFileUrls(mime);
    payload.altHeld = modifiers && modifiers().testFlag(Qt::AltModifier);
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

QList<QUrl> localFileUrls(const QMimeData* mime)
{
    QList<QUrl> result;
    if (!mime || !mime->hasUrls())
        return result;
    for (const QUrl& url : mime->urls()) {
        const QString path = existingLocalPath(url);
        if (!path.isEmpty())
            result.append(localFileUrl(path));
    }
    return result;
}

QList<QUrl> localDirectoryUrls(const QMimeData* mime)
{
    QList<QUrl> result;
    for (const QUrl& url : localFileUrls(mime)) {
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

bool offersLocalFiles(const QMimeData* mime)
{
    return !localFileUrls(mime).isEmpty();
}
