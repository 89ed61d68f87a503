#pragma once

#include <QIcon>
#include <QMimeType>
#include <QString>

// The icon theme's icon for a file or folder by its content type (its specific icon, else its generic one, else
// "folder" for a folder); a null icon when the theme has none. GUI thread only.
QIcon themeIconForPath(const QString& path);
// The content type of a local path (as LocalPath spells it). A folder is known by its bytes, so a folder whose name
// is not UTF-8 is a folder too; Qt would look for the name re-encoded and find nothing there.
QMimeType contentTypeOfPath(const QString& path);
QIcon themeIconForContentType(const QMimeType& mime);
