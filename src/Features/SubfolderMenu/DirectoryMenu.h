#pragma once

#include "Core/Interaction/CascadeLevel.h"
#include "Core/Interaction/DropPayload.h"
#include "Features/SubfolderMenu/DirectoryMenuEnvironment.h"
#include "Features/SubfolderMenu/DirectoryMenuViewModel.h"

#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class DirectoryMenuModel;
class DirectoryMenuRows;
class DirectoryMenuScrollerView;
class QScreen;

// One level of the cascading subfolder menu: a small frameless window beside its anchor (the folder tile, or the row
// of the level above) with one row per subfolder. Resting on a row that holds subfolders for 0.2 seconds opens the
// next level beside it; a drop on any row of any level goes to the drop handler of the root.
//
// A level is a top-level tool window that stays on top, never takes the focus and takes drops, so one that appears
// during a drag is a drop target at once (a pop-up menu would grab the pointer the drag source holds).
// Lives on the GUI thread; only the listing runs elsewhere.
class DirectoryMenu final : public QWidget, public CascadeLevel {
    Q_OBJECT
public:
    using SelectHandler = std::function<void(const QUrl&)>;
    // Hands a drop on a row's folder over; true when it was handed over.
    using DropHandler = std::function<bool(const QUrl&, const DropPayload&)>;
    enum class LoadOutcome { rows, nothingToShow, accessDenied };

    static constexpr qreal menuWidth = 240.0;
    static constexpr qreal maxHeight = 300.0;
    static constexpr int hoverDelayMs = 200;
    static constexpr int pointerCheckMs = 400;

    // `anchorInScreen`: the tile or row beside which the level opens. `parentLevel`: the level above, or null for
    // the root.
    DirectoryMenu(std::shared_ptr<DirectoryProviding> provider, SelectHandler select, DropHandler drop,
                  const QRectF& anchorInScreen, DirectoryMenuEnvironment environment,
                  DirectoryMenu* parentLevel = nullptr);
    ~DirectoryMenu() override;

    // Lists `folder` and fills the rows; `done` follows on the GUI thread (never once the menu is gone). An empty
    // folder or a failed listing leaves the rows as they were and answers nothingToShow. `accessGranted` runs first
    // when the folder could be reached, before the listing is looked at.
    void load(const QUrl& folder, std::function<void(LoadOutcome)> done, std::function<void()> accessGranted = {});
    // Sizes the level for its rows (240 wide, 22 per row plus 10) and places it beside its anchor.
    void sizeAndPositionPanel(QScreen* sourceScreen);
    // Shows the level in front without activating it.
    void showPanel();
    // The root's check every 0.4 seconds: a pointer that rested for one check outside the tile and every open level
    // closes the menu.
    void startMousePositionObserver();
    // Closes this level and every level below it; later calls do nothing.
    void close();

    // The pointer or a drag is on row `row`.
    void hoverTo(int row);
    // While the pointer or a drag rests on a scroll arrow, no child opens and the panel ignores the pointer.
    void setHoverSuppressed(bool suppressed);
    // Moves the highlight by `rows` rows (scrolling, the arrows) and brings it into view.
    void step(int rows);
    void scrollToRow(int row);
    void updateScrollArrows(bool canScrollUp, bool canScrollDown);
    void reloadRows(const QList<std::optional<int>>& rows);

    DirectoryMenu* childMenu() const;
    const DirectoryMenuViewModel& viewModel() const { return m_viewModel; }
    QRectF anchorInScreen() const { return m_anchorInScreen; }
    DirectoryMenuRows* rows() const { return m_rows; }
    DirectoryMenuScrollerView* scrollUpArrow() const { return m_scrollUp; }
    DirectoryMenuScrollerView* scrollDownArrow() const { return m_scrollDown; }
    // The levels made and not yet closed, in the whole process.
    static int openMenuCount();
    // A rectangle as the log lines write it: "(x, y, width, height)".
    static QString describe(const QRectF& rect);

protected:
    QRectF levelFrame() const override;
    void closeLevel() override;
    void releaseChild(CascadeLevel* child) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LoadOutcome applyListing(const DirectoryFetchResult& result);
    // A row as the log names it: its index and its folder's name.
    QString describeRow(int row) const;
    void openChildMenu(int row);
    void discardChild(DirectoryMenu* child);
    void panelHover(bool entered);
    void checkPointer();
    void stopObserver();
    QRectF rowInScreen(int row) const;

    DirectoryMenuViewModel m_viewModel;
    std::shared_ptr<DirectoryProviding> m_provider;
    SelectHandler m_select;
    DropHandler m_drop;
    DirectoryMenuEnvironment m_env;
    QRectF m_anchorInScreen;
    DirectoryMenuModel* m_model = nullptr;
    DirectoryMenuRows* m_rows = nullptr;
    DirectoryMenuScrollerView* m_scrollUp = nullptr;
    DirectoryMenuScrollerView* m_scrollDown = nullptr;
    std::unique_ptr<Timer> m_hoverTimer;
    std::unique_ptr<Timer> m_pointerTimer;
    int m_hoverSuppressed = 0;
    QPoint m_previousPointer;
    bool m_placed = false;
    QString m_urlString;
};
