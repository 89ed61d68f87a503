#include "Core/Interaction/DropPayload.h"

#include <QFileInfo>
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

// The absolute path of an existing local file the URL names, or an empty text.
QString existingLocalPath(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return {};
    QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return {};
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!QFileInfo::exists(path))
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
            result.append(QUrl::fromLocalFile(path));
    }
    return result;
}

QList<QUrl> localDirectoryUrls(const QMimeData* mime)
{
    QList<QUrl> result;
    for (const QUrl& url : localFileUrls(mime)) {
        QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir())
            continue;
        if (!path.endsWith(QLatin1Char('/')))
            path.append(QLatin1Char('/'));
        result.append(QUrl::fromLocalFile(path));
    }
    return result;
}

bool offersLocalFiles(const QMimeData* mime)
{
    return !localFileUrls(mime).isEmpty();
}
