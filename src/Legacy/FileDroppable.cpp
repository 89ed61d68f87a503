/*
 * Hands files dropped on a folder to the transfer jobs while access to that folder is held, then
 * tells the panels to close. The access callback has to run before access() returns, because both
 * flags are read straight after it.
 */
#include "Legacy/FileDroppable.h"

#include "Core/Interaction/DropAction.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths/UrlText.h"
#include "Root/AppState.h"
#include "Services/Sandbox.h"

FileDroppable::FileDroppable(FolderTilePtr folderTile, QUrl url, AppState* appState)
    : m_folderTile(std::move(folderTile)), m_url(std::move(url)), m_appState(appState)
{
}

QString FileDroppable::name() const
{
    // With its trailing slash a URL has an empty file name, so the slash goes first.
    return m_url.adjusted(QUrl::StripTrailingSlash).fileName();
}

bool FileDroppable::dropFiles(const DropPayload& payload) const
{
    bool handedOver = false;
    bool accessed = false;
    Sandbox::shared().access(m_url, [&](const SandboxAccessResult& access) {
        accessed = access.isSuccess();
        if (!accessed || payload.paths.isEmpty() || !m_appState || !m_folderTile)
            return;
        const DragOperation operation = dropOperation(payload.altHeld, payload.moveAllowed);
        m_appState->transferJobs()->startTransfer(payload.paths, localPath(m_url), m_folderTile->id(), operation,
                                                  TransferWorkerValidationType::Size, TransferPlacement::append);
        handedOver = true;
    });
    // Depends on access alone: an empty payload still closes the panels, although the answer is
    // false.
    if (accessed)
        NotificationCenter::shared().post(Notifications::panelClose);
    return handedOver;
}
