#pragma once

#include <QIcon>
#include <QString>

// A file's or folder's icon as the desktop shows it: the icon theme's by content type, else the program's own
// file or folder icon, so a file always has one. GUI thread only.
QIcon workspaceIcon(const QString& path);
