#include "Core/State/AppStateKeyObserver.h"

#include "Core/Interaction/DropPayload.h"
#include "Core/State/KeyCommandTarget.h"
#include "Core/State/PanelKey.h"
#include "Model/ControlPanelState.h"
#include "Model/DragOperation.h"
#include "Model/Uuid.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Log.h"
#include "Services/Logger.h"
#include "Transfer/TransferJobs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QWindow>

#include <algorithm>

namespace {

// Whether a menu or a popover of the program is open. It has the keyboard while it is open (Escape closes it, the
// arrows move in it), but the panel's window is still the active one and sees each key first.
bool popupOpen()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWindow* window) { return window->type() == Qt::Popup && window->isVisible(); });
}

} // namespace

AppStateKeyObserver::AppStateKeyObserver(KeyCommandTarget& state, QObject* parent) : QObject(parent), m_state(state)
{
}

AppStateKeyObserver::~AppStateKeyObserver()
{
    if (m_monitoring && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void AppStateKeyObserver::startMonitoring()
{
    if (m_monitoring || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_monitoring = true;
}

bool AppStateKeyObserver::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches its window first and is then handed down to the focused widget (and up its parents): the
    // window's delivery is the one to answer, so each press is seen once, before anything in the window handles it.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        return handleKeyDown(*static_cast<QKeyEvent*>(event));
    return false;
}

bool AppStateKeyObserver::handleKeyDown(const QKeyEvent& event)
{
    KeyCommandTarget* state = &m_state;
    if (!state->controlPanelIsKey() || popupOpen())
        return false;
    const PanelKey key = panelKeyFor(event);

    if (state->controlPanelState()->layoutMode()) {
        if (key != PanelKey::escape)
            return false;
        state->leaveLayoutMode();
        return true;
    }

    switch (key) {
    case PanelKey::escape:
        state->hideControlPanel();
        return false;
    case PanelKey::e:
        state->enterLayoutMode();
        return true;
    case PanelKey::s:
        NotificationCenter::shared().post(Notifications::openSettings);
        return true;
    case PanelKey::a:
        state->previousSet();
        return true;
    case PanelKey::d:
        state->nextSet();
        return true;
    case PanelKey::digit1:
    case PanelKey::digit2:
    case PanelKey::digit3:
    case PanelKey::digit4:
        state->loadSet(1 + static_cast<int>(key) - static_cast<int>(PanelKey::digit1));
        return true;
    case PanelKey::left:
        state->moveFocus(FocusDirection::left);
        return true;
    case PanelKey::right:
        state->moveFocus(FocusDirection::right);
        return true;
    case PanelKey::up:
        state->moveFocus(FocusDirection::up);
        return true;
    case PanelKey::down:
        state->moveFocus(FocusDirection::down);
        return true;
    case PanelKey::v:
        if (!event.modifiers().testFlag(Qt::ControlModifier))
            return false;
        handlePaste();
        return true;
    case PanelKey::none:
        return false;
    }
    return false;
}

void AppStateKeyObserver::handlePaste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasUrls())
        return;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& pasted : urls) {
        // Read as a drop reads its files, and made a file URL once, as the jobs and the shelves take it.
        const QString path = existingLocalPath(pasted);
        const std::optional<QUrl> source = path.isEmpty() ? std::nullopt : std::optional(localFileUrl(path));
        if (!source) {
            QLOG(QStringLiteral("Skipped a pasted item that is no existing local file."));
            continue;
        }
        KeyCommandTarget* state = &m_state;
        const std::optional<QUuid> focused = state->focusedTileId();
        if (!focused)
            continue;

        FolderTilePtr folder;
        for (const FolderTilePtr& record : state->folderTilesOnScreen()) {
            if (record && record->tileId() == *focused) {
                folder = record;
                break;
            }
        }
        if (folder) {
            Logger::log(QStringLiteral("📁 File pasted: ") + source->toLocalFile() + QStringLiteral(" to folder"));
            state->transferJobs()->startTransfer({path}, localPath(folder->url()), folder->id(), DragOperation::copy,
                                                 TransferWorkerValidationType::Size, TransferPlacement::append);
            QLOG(QStringLiteral("Transfer started"));
            continue;
        }

        for (const ShelfTilePtr& shelf : state->shelvesOnScreen()) {
            if (shelf && shelf->tileId() == *focused) {
                Logger::log(QStringLiteral("📁 File pasted: ") + source->toLocalFile() + QStringLiteral(" to stash"));
                state->addFilesToShelfOnScreen(uuidText(shelf->id()), {*source});
                break;
            }
        }
    }
}
