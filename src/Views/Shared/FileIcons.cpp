#include "Views/Shared/FileIcons.h"

#include "Model/FileIcon.h"

#include <QFileIconProvider>
#include <QFileInfo>

QIcon workspaceIcon(const QString& path)
{
    QIcon icon = themeIconForPath(path);
    if (icon.isNull())
        icon = QFileIconProvider().icon(QFileInfo(path));
    return icon;
}
