#pragma once

#include <QIcon>
#include <QMimeType>
#include <QString>

// The icon theme's icon for a file or folder by its content type (its specific icon, else its generic one, else
// "folder" for a folder); a null icon when the theme has none. GUI thread only.
QIcon themeIconForPath(const QString& path);
QIcon themeIconForContentType(const QMimeType& mime);
