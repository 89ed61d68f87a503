#pragma once

#include "Views/Panel/TransferPopover.h"
#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QToolButton;
class SymbolButton;

// The row of controls below the tiles. In normal use: the transfer button with its popover of transfer jobs, the
// pin toggle and the More menu; in layout mode: the Add menu and "Done". Each item shows exactly while its flag of
// the control panel state is set; a flexible space parts the items on panels three or more cells wide.
class PanelToolbarView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        // Puts the control panel window above other windows (true) or at the normal level.
        std::function<void(bool)> setFloating;
        // Makes the More menu; nothing when it is not available.
        std::function<QWidget*(QWidget* parent)> makeMoreMenu;
    };

    PanelToolbarView(AppState* state, Environment actions, QWidget* parent = nullptr);

    // The transfer button's symbol for `jobs` jobs, or the warning triangle when a transfer failed.
    static QString transferSymbol(qsizetype jobs, bool error);

    SymbolButton* transferButton() const { return m_transfer; }
    SymbolButton* pinButton() const { return m_pin; }
    QToolButton* addMenuButton() const { return m_addMenu; }
    QPushButton* doneButton() const { return m_done; }
    QWidget* moreMenu() const { return m_more; }
    // Whether the flexible space parts the items (panels three or more cells wide).
    bool hasFlexibleSpace() const;

    bool isShowingPopover() const { return m_showingPopover; }
    // Opens or closes the transfer popover; opening clears the failed-transfer mark.
    void setShowingPopover(bool showing);
    TransferPopover* popover() const { return m_popover; }

    void togglePin();
    void done();

private:
    void refreshItems();
    void refreshTransferSymbol();
    void refreshSpacing();

    AppState* m_state;
    Environment m_env;
    QHBoxLayout* m_row;
    SymbolButton* m_transfer;
    SymbolButton* m_pin;
    QSpacerItem* m_leading;
    QSpacerItem* m_middle;
    QSpacerItem* m_trailing;
    QToolButton* m_addMenu;
    QPushButton* m_done;
    QWidget* m_more = nullptr;
    QPointer<TransferPopover> m_popover;
    bool m_showingPopover = false;
};
