#pragma once

#include <QList>
#include <QUrl>

// Shows files and folders in the desktop's file manager.
class FileManagerRevealer {
public:
    virtual ~FileManagerRevealer() = default;
    // Shows the items selected in their folders.
    virtual void revealItems(const QList<QUrl>& items) = 0;
    // Opens a folder.
    virtual void showFolder(const QUrl& folder) = 0;
};
