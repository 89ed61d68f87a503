#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QFont>
#include <QPointer>
#include <QStaticText>
#include <QToolButton>

#include <functional>

class ControlPanelState;
class QMenu;

// The toolbar's "More" pull-down: adding tiles, layout mode, the four tile sets, the feedback links, the feedback
// sender, the maker's other app and the settings window. Present only while the control panel state's
// showToolbarMenu flag is on (hidden, not disabled, so the toolbar closes the gap); at most 80 wide.
class MoreMenuView : public QToolButton {
    Q_OBJECT
public:
    struct Environment {
        ControlPanelState* state = nullptr;
        std::function<void()> enterLayoutMode; // AppState::enterLayoutMode()
        std::function<void(const QString& windowId)> openWindow;
        UrlOpener openUrl;
        // The Add and Collection sub-menus of the panels; an item without its maker stays disabled.
        std::function<QMenu*(QWidget* parent)> makeAddTileMenu;
        std::function<QMenu*(QWidget* parent)> makeTileClusterMenu;
    };

    explicit MoreMenuView(Environment environment, QWidget* parent = nullptr);

    QMenu* moreMenu() const { return m_menu; }

    static constexpr int maximumWidthPx = 80;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The feedback repository's two new-issue queries.
    static inline const QString featureQuery =
        QStringLiteral("?assignees=&labels=enhancement&projects=&template=feature_request.md&title=");
    static inline const QString bugQuery =
        QStringLiteral("?assignees=&labels=bug&projects=&template=bug_report.md&title=");

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The room left and right of the label inside the frame, the room right of it that the pull-down arrow takes, and
    // where the arrow sits in that.
    static constexpr int labelPaddingPx = 2;
    static constexpr int arrowRoomPx = 8;
    static constexpr int arrowSidePx = 6;
    static constexpr int arrowInsetPx = 2;

    void buildMenu();
    void followFlag();

    Environment m_env;
    QMenu* m_menu = nullptr;
    bool m_narrow = false;
    QStaticText m_label;
    QFont m_labelFont;
};
