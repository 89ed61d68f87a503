#pragma once

#include <QUrl>

// Shows a folder's contents in the desktop's file manager. The folder's bookmark access is held while the request is
// made when a bookmark gives it; without one the folder is shown all the same.
void revealFolder(const QUrl& folder);
