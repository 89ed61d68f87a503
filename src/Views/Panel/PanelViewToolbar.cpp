/*
 * Shows the close button and a set control that is rebuilt when its outcome would differ. The
 * model and the grid width are condensed into one SetControl value; rebuildSetControl() compares
 * it with the value last built and replaces all the set buttons or none. Clicks go straight to the
 * application state, whose signals lead back to the rebuild.
 */
#include "Views/Panel/PanelViewToolbar.h"

#include "Root/AppState.h"
#include "Views/Panel/PanelChrome.h"
#include "Views/Shared/SymbolButton.h"

#include <QHBoxLayout>

namespace {
constexpr int kSymbolSide = 14;

QString setSymbol(int set)
{
    return QStringLiteral("%1.square").arg(set);
}
} // namespace

PanelViewToolbar::PanelViewToolbar(AppState* state, std::function<void()> hidePanel, QWidget* parent)
    : QWidget(parent), m_state(state), m_hidePanel(std::move(hidePanel)),
      m_close(new SymbolButton(QStringLiteral("xmark.circle.fill"), kSymbolSide, this)), m_sets(new QHBoxLayout)
{
    setObjectName(QStringLiteral("PanelViewToolbar"));
    setFixedHeight(PanelChrome::compactToolbarHeight);
    m_close->setObjectName(QStringLiteral("PanelViewToolbarClose"));
    m_close->setForegroundStyle(ForegroundStyle::secondary);
    m_close->setToolTip(tr("Close"));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_hidePanel)
            m_hidePanel();
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PanelChrome::sideMargin, 0, PanelChrome::sideMargin, 0);
    row->setSpacing(6);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_sets->setContentsMargins(0, 0, 0, 0);
    m_sets->setSpacing(4);
    // The row owns m_sets from here on, while the buttons placed in it belong to this view.
    row->addLayout(m_sets);

    connect(m_state, &AppState::dataModelChanged, this, &PanelViewToolbar::rebuildSetControl);
    connect(m_state->controlPanelState(), &ControlPanelState::gridSizeChanged, this,
            &PanelViewToolbar::rebuildSetControl);
    // The initial shape of -1 equals no wanted shape, so this first call always builds the
    // buttons.
    rebuildSetControl();
}

int PanelViewToolbar::currentSet() const
{
    return m_state->dataModel() ? m_state->dataModel()->set() : 1;
}

// The layout is the only list of set buttons. Old ones waiting for deletion have already left it
// and are not returned.
QList<SymbolButton*> PanelViewToolbar::setButtons() const
{
    QList<SymbolButton*> buttons;
    for (int i = 0; i < m_sets->count(); ++i)
        if (auto* button = qobject_cast<SymbolButton*>(m_sets->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

SymbolButton* PanelViewToolbar::addSetButton(const QString& symbol, bool emphasised, std::function<void()> action)
{
    // Being a child of this view, the button outlives its removal from m_sets, so
    // rebuildSetControl() has to dispose of it.
    auto* button = new SymbolButton(symbol, kSymbolSide, this);
    button->setObjectName(QStringLiteral("PanelViewToolbarSet_%1").arg(symbol));
    button->setForegroundStyle(emphasised ? ForegroundStyle::primary : ForegroundStyle::tertiary);
    connect(button, &QToolButton::clicked, this, std::move(action));
    m_sets->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

void PanelViewToolbar::rebuildSetControl()
{
    // Every showing of the panel writes the grid size again: buttons that would come out the same stay.
    const int width = m_state->controlPanelState()->gridSize().width;
    const DataModel* model = m_state->dataModel();
    // Widths other than 1 and 2 share shape 0, so growing from 4 to 5 cells rebuilds nothing. The
    // model's presence counts separately: without one currentSet() is 1, just as with set 1
    // loaded, yet the wide form then emphasises no button.
    const SetControl wanted{width == 1 || width == 2 ? width : 0, currentSet(), model != nullptr};
    if (m_setControl == wanted)
        return;
    m_setControl = wanted;
    // A set button may be the one whose click got here: let it go once its signal has returned.
    while (QLayoutItem* item = m_sets->takeAt(0)) {
        // deleteLater() waits for the event loop; hiding keeps the old button from showing among
        // the new ones until then.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        // takeAt() gives up ownership of the item, and deleting the item does not delete its
        // widget.
        delete item;
    }
    const int set = wanted.set;
    AppState* state = m_state;
    // The number is captured by value, so a button loads the set its symbol shows.
    const auto reload = [state, set] { state->loadSet(set); };
    if (wanted.shape == 1) {
        addSetButton(setSymbol(set), true, reload);
    } else if (wanted.shape == 2) {
        addSetButton(QStringLiteral("chevron.left"), false, [state] { state->previousSet(); });
        addSetButton(setSymbol(set), true, reload);
        addSetButton(QStringLiteral("chevron.right"), false, [state] { state->nextSet(); });
    } else {
        for (int n = 1; n <= 4; ++n)
            addSetButton(setSymbol(n), model && model->set() == n, [state, n] { state->loadSet(n); });
    }
}
