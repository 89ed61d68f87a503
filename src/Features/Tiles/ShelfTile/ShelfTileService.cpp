/*
 * Parks dropped or pasted files on one shelf by passing them to the data model, which is given the
 * shelf's id. Both routes give up when the shelf, the application state or its model is missing. A
 * drop also reports back, judging by what the shelf holds afterwards.
 */
#include "Features/Tiles/ShelfTile/ShelfTileService.h"

#include "Model/Uuid.h"
#include "Platform/Paths/UrlText.h"
#include "Root/AppState.h"
#include "Services/Logger.h"

ShelfTileService::ShelfTileService(ShelfTilePtr shelfTile, AppState* appState)
    : m_shelfTile(std::move(shelfTile)), m_appState(appState)
{
}

DragOperation ShelfTileService::dragOperation(bool, bool) const
{
    return DragOperation::copy;
}

bool ShelfTileService::dropFiles(const DropPayload& payload)
{
    if (!m_shelfTile || !m_appState || payload.paths.isEmpty())
        return false;
    DataModel* model = m_appState->dataModel();
    if (!model)
        return false;
    const QList<QUrl> urls = payload.urls();
    // A false answer raises the flag but does not refuse the drop: the loop below decides the
    // result.
    if (!model->addFilesToShelf(uuidText(m_shelfTile->id()), urls))
        m_shelfTile->setUrlsAddedTwice(true);
    for (const QUrl& url : urls)
        if (!m_shelfTile->stashedFiles().contains(url))
            return false;
    return true;
}

void ShelfTileService::paste(const QStringList& paths)
{
    DataModel* model = m_appState ? m_appState->dataModel() : nullptr;
    if (!m_shelfTile || !model)
        return;
    for (const QString& path : paths) {
        const QUrl file = localFileUrl(path);
        Logger::log(QStringLiteral("📁 File pasted: ") + file.toLocalFile() + QStringLiteral(" to stash"));
        model->addFilesToShelf(uuidText(m_shelfTile->id()), {file});
    }
}
