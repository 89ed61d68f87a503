#pragma once

#include <QWidget>

#include <functional>

class AppState;
class QHBoxLayout;
class SymbolButton;

// The slim bar above the tiles: a close button, and the control for the four tile sets, shaped by the panel's width
// in cells (1: the set's symbol; 2: previous, set, next; 3 or more: the four sets with the loaded one emphasised).
class PanelViewToolbar : public QWidget {
    Q_OBJECT
public:
    // `hidePanel` orders the control panel out.
    PanelViewToolbar(AppState* state, std::function<void()> hidePanel, QWidget* parent = nullptr);

    SymbolButton* closeButton() const { return m_close; }
    // The buttons of the set control, in order.
    QList<SymbolButton*> setButtons() const;

    // The set on screen (1 when there is no data model).
    int currentSet() const;

private:
    void rebuildSetControl();
    SymbolButton* addSetButton(const QString& symbol, bool emphasised, std::function<void()> action);

    AppState* m_state;
    std::function<void()> m_hidePanel;
    SymbolButton* m_close;
    QHBoxLayout* m_sets;
    // What the set buttons show: one set (1), a set between arrows (2) or all four sets (0); the current set; whether
    // there is a model at all.
    struct SetControl {
        int shape = -1;
        int set = 0;
        bool hasModel = false;
        bool operator==(const SetControl&) const = default;
    };
    SetControl m_setControl;
};
