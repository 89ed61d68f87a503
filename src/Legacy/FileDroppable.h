#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Model/FolderTile.h"

#include <QPointer>
#include <QUrl>

class AppState;

// What the earlier panels do with a drop into one folder: inside the access of the bookmark nearest the folder, the
// files become one transfer job at the end of the job list, keyed by the folder record's id, copied or moved by the
// copy-or-move rule; then the panels are told to close ("panel.close"). Without a bookmark that gives access, nothing
// is handed over and nothing is posted.
class FileDroppable {
public:
    FileDroppable(FolderTilePtr folderTile, QUrl url, AppState* appState);

    // Answers whether files were handed over: only then is the drop accepted.
    bool dropFiles(const DropPayload& payload) const;

    const QUrl& url() const { return m_url; }
    const FolderTilePtr& folderTile() const { return m_folderTile; }
    // The folder's name as its path spells it ("Docs" for ".../Docs/").
    QString name() const;

private:
    FolderTilePtr m_folderTile;
    QUrl m_url;
    QPointer<AppState> m_appState;
};
