#include "Model/FileIcon.h"

#include <QMimeDatabase>

QIcon themeIconForPath(const QString& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull() && mime.name() == QLatin1String("inode/directory"))
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    return icon;
}
