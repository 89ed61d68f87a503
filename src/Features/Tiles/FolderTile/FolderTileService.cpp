/*
 * Carries out what a user does with a folder tile: drop, paste, tap and opening the subfolder
 * menu. Drops on the tile and on menu rows both go through dropInto(), which gets access to the
 * tile's folder, and then handOver(), which starts the transfer and closes the menu. Outcomes come
 * back through the record, whose flash flags are toggled. The service holds little state, so a
 * temporary one can serve a single drop.
 */
#include "Features/Tiles/FolderTile/FolderTileService.h"

#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/FolderReveal.h"
#include "Features/ActionPanel/ActionPanelManager.h"
#include "Features/SubfolderMenu/DirectoryMenuRoot.h"
#include "Platform/MainThread.h"
#include "Platform/Paths/UrlText.h"
#include "Root/AppState.h"
#include "Services/Log.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferWorker.h"

#include <QWidget>

FolderTileService::Environment FolderTileService::defaultEnvironment()
{
    Environment hooks;
    // The singletons are reached when a hook is called, not when the hooks are built, and a caller
    // can pass other hooks instead.
    hooks.hideActionPanel = [] { ActionPanelManager::shared().hide(); };
    hooks.menuEnvironment = [] { return DirectoryMenuEnvironment::defaultEnvironment(); };
    return hooks;
}

FolderTileService::FolderTileService(FolderTilePtr folderTile, AppState* appState, Environment hooks)
    : m_folderTile(std::move(folderTile)), m_appState(appState), m_env(std::move(hooks))
{
}

DragOperation FolderTileService::dragOperation(bool altHeld, bool moveAllowed) const
{
    return dropOperation(altHeld, moveAllowed);
}

namespace {
// A drop the folder's access refused: nothing is transferred, but the tile flashes red and one warning says which
// folder could not be reached and why, so that the drop does not vanish without a trace.
void refuseDrop(const FolderTilePtr& record, const QUrl& destination, const SandboxAccessResult& access)
{
    const QString folder = destination.isLocalFile() ? destination.toLocalFile() : destination.toString();
    QLOG_AT(GlintrowLogLevel::Warning, QString(), QStringLiteral("dropFiles(sender:)"),
            QStringLiteral("The files dropped on the tile of %1 were refused: the folder cannot be reached (%2).")
                .arg(folder, access.reason));
    // The change of the flag is the signal, not its value, so it is inverted rather than set to
    // true; a second refusal then flashes again.
    record->setFlashFail(!record->flashFail());
}
} // namespace

bool FolderTileService::dropFiles(const DropPayload& payload)
{
    return dropInto(m_folderTile->url(), payload);
}

bool FolderTileService::dropInto(const QUrl& destination, const DropPayload& payload)
{
    // The callback writes this local by reference and the function returns it, so access() has to
    // run the callback before returning. A refusal leaves it false.
    bool handedOver = false;
    // Whichever folder's bookmark gave the access, the files go into `destination`.
    Sandbox::shared().access(m_folderTile->url(), [&](const SandboxAccessResult& access) {
        if (access.isSuccess())
            handedOver = handOver(destination, payload);
        else
            refuseDrop(m_folderTile, destination, access);
    });
    return handedOver;
}

bool FolderTileService::handOver(const QUrl& destination, const DropPayload& payload)
{
    bool handedOver = false;
    // With no paths or no app state nothing starts and the answer is false, but the menu and panel
    // are still closed below.
    if (!payload.paths.isEmpty() && m_appState) {
        // The operation is decided from the modifier and the move permission stored in the
        // payload, by the same rule that dragOperation() uses during the drag.
        const DragOperation operation = dropOperation(payload.altHeld, payload.moveAllowed);
        // The job carries the tile's record id even when the destination is a subfolder. A drop is
        // placed at the front, whereas paste() appends.
        StartedTransfer started = m_appState->transferJobs()->startTransfer(
            payload.paths, localPath(destination), m_folderTile->id(), operation, TransferWorkerValidationType::Size,
            TransferPlacement::front);
        // The callback holds the record, not this service: a service made for a menu drop is gone
        // as soon as dropInto() returns, before a longer transfer ends.
        const FolderTilePtr record = m_folderTile;
        started.result.then(started.worker, [record](TransferWorkerResult result) {
            // Each toggle flashes the tile once: green for success, red for anything else.
            if (result == TransferWorkerResult::Done)
                record->setFlashSuccess(!record->flashSuccess());
            else
                record->setFlashFail(!record->flashFail());
        });
        QLOG_AT(GlintrowLogLevel::Info, QString(), QStringLiteral("dropFiles(_:_:)"),
                QStringLiteral("Transfer started"));
        // True means that the transfer was started, not that it succeeded; the outcome shows later
        // as a flash.
        handedOver = true;
    }
    // The hook is copied into the task so that the task does not need this service. A refused drop
    // does not come here, so it leaves the menu open.
    runOnMain([hide = m_env.hideActionPanel] {
        closeDirectoryMenu();
        releaseDirectoryMenu();
        if (hide)
            hide();
    });
    return handedOver;
}

void FolderTileService::paste(const QStringList& paths)
{
    if (!m_appState)
        return;
    // Three pasted paths become three separate transfers, while a drop hands its paths over as
    // one. Pasting copies, whatever the modifiers are.
    for (const QString& path : paths) {
        Logger::log(QStringLiteral("📁 File pasted: ") + localFileUrl(path).toLocalFile()
                    + QStringLiteral(" to folder"));
        m_appState->transferJobs()->startTransfer({path}, localPath(m_folderTile->url()), m_folderTile->id(),
                                                  DragOperation::copy, TransferWorkerValidationType::Size,
                                                  TransferPlacement::append);
        QLOG(QStringLiteral("Transfer started"));
    }
}

void FolderTileService::tap()
{
    revealFolder(m_folderTile->url());
}

void FolderTileService::showMenu(const QRect& bounds, QWidget* window)
{
    if (!m_appState || !window)
        return;
    QLOG_AT(GlintrowLogLevel::Debug, QString(), QStringLiteral("showMenu(root:bounds:in:)"),
            QStringLiteral("showMenu called for tile %1 at bounds (%2, %3, %4, %5)")
                .arg(m_folderTile->tileId().toString(QUuid::WithoutBraces).toUpper())
                .arg(bounds.x())
                .arg(bounds.y())
                .arg(bounds.width())
                .arg(bounds.height()));
    // The bounds are in the window's coordinates, but the menu is placed on the screen, so the
    // corner is mapped and the size kept.
    const QRectF anchor(QRectF(window->mapToGlobal(bounds.topLeft()), QSizeF(bounds.size())));
    // The menu can outlive this service, so its callbacks get copies instead of `this`. The app
    // state is held weakly: once it is destroyed the pointer reads null, and handOver() starts
    // nothing.
    const FolderTilePtr record = m_folderTile;
    const QPointer<AppState> appState = m_appState;
    const Environment hooks = m_env;
    DirectoryMenuRoot::shared().open(
        m_folderTile->url(), anchor, window->screen(),
        [](const QUrl& url) { Logger::log(QStringLiteral("Selected URL: ") + url.toString()); },
        [record, appState, hooks](const QUrl& url, const DropPayload& payload) {
            // `url` is the folder of the row dropped on, while access is still requested for the
            // tile's own folder. The result tells the menu whether the drop was handed over.
            return FolderTileService(record, appState, hooks).dropInto(url, payload);
        },
        m_env.menuEnvironment ? m_env.menuEnvironment() : DirectoryMenuEnvironment::defaultEnvironment());
}
