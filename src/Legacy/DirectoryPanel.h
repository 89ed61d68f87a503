#pragma once

#include "Core/Interaction/CascadeLevel.h"
#include "Legacy/DirectoryPanelEnvironment.h"
#include "Legacy/EarlierSubfolderListing.h"
#include "Model/FolderTile.h"

#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>

class DirectoryPanelListItemFull;
class QScrollArea;

// One level of the earlier cascading directory panels: a frameless floating panel 300 wide with a 30-high row per
// subfolder of its folder, listed once when the panel is built. It opens beside its anchor (to the right, or to the
// left when the first screen ends within 300 of the anchor's right edge), reaching from 30 above the anchor's top
// down over its rows. Pointing at a row that holds subfolders opens the next panel beside that row.
//
// Built complete but hidden: whoever builds one shows it. Shown without taking the focus, so the window it opened
// from keeps it. Lives on the GUI thread.
class DirectoryPanel final : public QWidget, public CascadeLevel {
    Q_OBJECT
public:
    static constexpr int panelWidth = 300;
    static constexpr int rowHeight = 30;

    // `anchor`: the view or row the panel opens from, in screen coordinates.
    DirectoryPanel(FolderTilePtr folderTile, QUrl url, const QRectF& anchor, DirectoryPanelEnvironment env);
    ~DirectoryPanel() override;

    // The frame of a panel of `rows` rows beside `anchor`, on a first screen `screenWidth` wide.
    static QRect frameFor(const QRectF& anchor, qsizetype rows, int screenWidth);

    // Shows the panel in front without activating it.
    void showPanel();
    // Opens the next panel for `url` beside `anchor`, unless the one open shows `url` already.
    void openSubPanel(const QUrl& url, const QRectF& anchor);
    // Whether the pointer is on this panel or on any panel below it.
    bool isHovering() const;
    // Closes the panels below, then this one.
    void closePanel() { closeCascade(); }

    const QUrl& url() const { return m_url; }
    const QList<DirectoryItem>& folders() const { return m_folders; }
    DirectoryPanel* subPanel() const;
    QList<DirectoryPanelListItemFull*> rows() const { return m_rows; }
Q_SIGNALS:
    // The panel is about to close.
    void panelWillClose();

protected:
    QRectF levelFrame() const override;
    void closeLevel() override;
    void releaseChild(CascadeLevel* child) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpRows();
    void openSubPanelFrom(DirectoryPanelListItemFull* row);

    FolderTilePtr m_folderTile;
    const QUrl m_url;
    DirectoryPanelEnvironment m_env;
    QList<DirectoryItem> m_folders;
    QList<DirectoryPanelListItemFull*> m_rows;
    QScrollArea* m_scroll = nullptr;
};
