#include "Model/FileIcon.h"

#include "Platform/Paths/LocalPath.h"

#include <QHash>
#include <QMimeDatabase>

QIcon themeIconForContentType(const QMimeType& mime)
{
    // Every tile of a panel asks for the same few icons; one shared icon per content type lets the theme's images
    // be read and decoded once instead of once per tile.
    static QHash<QString, QIcon> cache;
    const auto cached = cache.constFind(mime.name());
    if (cached != cache.constEnd())
        return *cached;
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull() && mime.name() == QLatin1String("inode/directory"))
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    cache.insert(mime.name(), icon);
    return icon;
}

QMimeType contentTypeOfPath(const QString& path)
{
    const QMimeDatabase database;
    if (bool isFolder = false; pathExists(path, &isFolder) && isFolder)
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    return database.mimeTypeForFile(path);
}

QIcon themeIconForPath(const QString& path)
{
    return themeIconForContentType(contentTypeOfPath(path));
}
