#include "Views/Shared/FileIcons.h"

#include "Model/FileIcon.h"

QIcon workspaceIcon(const QString& path)
{
    const QMimeType mime = contentTypeOfPath(path);
    if (QIcon icon = themeIconForContentType(mime); !icon.isNull())
        return icon;
    // Without an icon theme a folder or a file gets the program's own drawing. The style's generic icons are PNGs
    // whose format Qt probes by loading every image plugin there is, which costs a panel's launch tens of
    // milliseconds; the SVGs go through the one SVG icon engine the window icon loads anyway.
    static const QIcon folder(QStringLiteral(":/icons/folder.svg"));
    static const QIcon file(QStringLiteral(":/icons/file.svg"));
    return mime.inherits(QStringLiteral("inode/directory")) ? folder : file;
}
