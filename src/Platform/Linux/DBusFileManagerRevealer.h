#pragma once

#include "Platform/FileManager.h"

#include <QString>

// Shows items through the desktop's file manager over D-Bus (org.freedesktop.FileManager1); when no file manager
// answers, opens the enclosing folder with the desktop's default handler instead.
class DBusFileManagerRevealer : public FileManagerRevealer {
public:
    void revealItems(const QList<QUrl>& items) override;
    void showFolder(const QUrl& folder) override;

    // The URIs as the file manager expects them: fully percent-encoded.
    static QStringList encodedUris(const QList<QUrl>& urls);

private:
    void call(const QString& method, const QList<QUrl>& urls, const QUrl& fallbackFolder);
};
