/*
 * Builds one floating panel for a folder and chains further panels to it. The constructor lists
 * the subfolders first, because both the frame and the rows are made from that list. A row's
 * openNext signal leads through openSubPanelFrom to openSubPanel, which replaces the panel below
 * this one. Panels have no Qt parent, so the cascade, not the widget tree, closes and releases
 * them.
 */
#include "Legacy/DirectoryPanel.h"

#include "Legacy/DirectoryPanelRow.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"

#include <QCloseEvent>
#include <QCursor>
#include <QScrollArea>
#include <QVBoxLayout>

DirectoryPanel::DirectoryPanel(FolderTilePtr folderTile, QUrl url, const QRectF& anchor, DirectoryPanelEnvironment env)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_folderTile(std::move(folderTile)), m_url(std::move(url)), m_env(std::move(env))
{
    setObjectName(QStringLiteral("DirectoryPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    // The listing must be finished when access() returns: the lines after it read m_folders, and
    // the lambda refers to the local fs.
    ListingFileSystem& fs = m_env.fileSystem ? *m_env.fileSystem : realListingFileSystem();
    // Listed with the folder's access when its bookmark gives it, and without when not.
    Sandbox::shared().access(m_url, [&](const SandboxAccessResult&) { m_folders = listSubfolders(m_url, fs); });
    Logger::log(QStringLiteral("calculatePanelHeight for %1 items").arg(m_folders.size()));
    const int screenWidth = m_env.firstScreenWidth ? m_env.firstScreenWidth() : 0;
    setGeometry(frameFor(anchor, m_folders.size(), screenWidth));
    setUpRows();
}

DirectoryPanel::~DirectoryPanel()
{
    // Done here and not left to a base class, since releaseChild can no longer be reached once
    // this part of the object is gone.
    closeChild();
}

QRect DirectoryPanel::frameFor(const QRectF& anchor, qsizetype rows, int screenWidth)
{
    // For 3 rows and an anchor at left 100, top 200, width 50, a wide screen gives x 150, y 170
    // and height 120. On a screen 400 wide, 150 + 300 does not fit, so x becomes 100 - 300 = -200.
    const int height = int(rows) * rowHeight;
    int x = qRound(anchor.left() + anchor.width());
    if (screenWidth < x + panelWidth)
        x = qRound(anchor.left()) - panelWidth;
    // The rows start 30 above the anchor's top; the frame ends 30 below the last of them.
    return QRect(x, qRound(anchor.top()) - rowHeight, panelWidth, height + rowHeight);
}

void DirectoryPanel::setUpRows()
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("DirectoryPanelRows"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const DirectoryItem& entry : std::as_const(m_folders)) {
        // The row belongs to the list widget; m_rows only points to it and must not delete it.
        auto* row = new DirectoryPanelListItemFull(m_folderTile, entry.url, entry.name, entry.hasChildren, m_env, list);
        connect(row->controller(), &DirectoryPanelRowController::openNext, this,
                [this, row] { openSubPanelFrom(row); });
        layout->addWidget(row);
        m_rows.append(row);
    }
    // Takes up the height the rows leave free, so they stay together at the top.
    layout->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("DirectoryPanelScroller"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    m_scroll->setWidget(list);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
}

void DirectoryPanel::showPanel()
{
    show();
    raise();
}

void DirectoryPanel::openSubPanelFrom(DirectoryPanelListItemFull* row)
{
    openSubPanel(row->controller()->url(), QRectF(row->mapToGlobal(QPoint(0, 0)), QSizeF(row->size())));
}

DirectoryPanel* DirectoryPanel::subPanel() const
{
    // The cast holds because openSubPanel passes only a DirectoryPanel to replaceChild.
    return static_cast<DirectoryPanel*>(childLevel());
}

void DirectoryPanel::openSubPanel(const QUrl& url, const QRectF& anchor)
{
    // A row signal arriving while the panel closes must not open a new child.
    if (isClosing())
        return;
    if (DirectoryPanel* open = subPanel(); open && open->url() == url)
        return;
    closeChild();
    auto* next = new DirectoryPanel(m_folderTile, url, anchor, m_env);
    replaceChild(next);
    next->showPanel();
}

bool DirectoryPanel::isHovering() const
{
    const QPointF pointer = m_env.pointer ? m_env.pointer() : QPointF(QCursor::pos());
    const QString name = m_url.adjusted(QUrl::StripTrailingSlash).fileName();
    const bool hovering = chainContains(pointer);
    Logger::log(
        QStringLiteral("hovering %1? -> %2").arg(name, hovering ? QStringLiteral("true") : QStringLiteral("false")));
    return hovering;
}

QRectF DirectoryPanel::levelFrame() const
{
    return QRectF(frameGeometry());
}

void DirectoryPanel::closeLevel()
{
    // Hides instead of calling close(), which would send a close event and start closeCascade
    // again.
    hide();
    Q_EMIT panelWillClose();
}

void DirectoryPanel::releaseChild(CascadeLevel* child)
{
    // Deletion waits for the event loop, so a panel still inside one of its own handlers is not
    // destroyed under it.
    static_cast<DirectoryPanel*>(child)->deleteLater();
}

void DirectoryPanel::closeEvent(QCloseEvent* event)
{
    // Closed by the window system: the panels below go with it.
    closeCascade();
    event->accept();
}
