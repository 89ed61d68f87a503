#include "Views/Shared/FileIcons.h"

#include "Model/FileIcon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

QIcon workspaceIcon(const QString& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    if (QIcon icon = themeIconForContentType(mime); !icon.isNull())
        return icon;
    // The style's generic icons differ only between folders and files: one shared icon of each is decoded once.
    static QHash<bool, QIcon> fallback;
    const bool folder = mime.inherits(QStringLiteral("inode/directory"));
    auto found = fallback.find(folder);
    if (found == fallback.end())
        found = fallback.insert(folder, QFileIconProvider().icon(folder ? QFileIconProvider::Folder
                                                                        : QFileIconProvider::File));
    return *found;
}
