/*
 * Builds one row of buttons once, in the constructor, and from then on only switches visibility,
 * symbols and spacer policies as the control panel state and the transfer jobs signal changes.
 * Clicks run the other way: they write to the state or call the environment, and the row catches
 * up when the change signal comes back. The transfer popover stands apart: it is made at its first
 * opening, and whether it is open is remembered here rather than in the application state.
 */
#include "Views/Panel/PanelToolbarView.h"

#include "Root/AppState.h"
#include "Views/Menus/AddTileMenu.h"
#include "Views/Panel/PanelChrome.h"
#include "Views/Panel/TransferPopover.h"
#include "Views/Shared/SymbolButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace {
constexpr int kSymbolSide = 16;
constexpr int kAddMenuMaxWidth = 120;
const QColor kWarningRed(0xff, 0x3b, 0x30);
} // namespace

PanelToolbarView::PanelToolbarView(AppState* state, Environment actions, QWidget* parent)
    : QWidget(parent), m_state(state), m_env(std::move(actions)), m_row(new QHBoxLayout(this)),
      m_transfer(new SymbolButton(QStringLiteral("circle"), kSymbolSide, this)),
      m_pin(new SymbolButton(QStringLiteral("pin"), kSymbolSide, this)),
      m_leading(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)),
      m_middle(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)),
      m_trailing(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)),
      m_addMenu(AddTileMenu::makeButton(state, this)), m_done(new QPushButton(tr("Done"), this))
{
    setObjectName(QStringLiteral("PanelToolbarView"));
    setFixedHeight(PanelChrome::toolbarHeight);
    // Framed to the symbol itself: a bar two cells wide has room for both beside the More menu with its arrow.
    m_transfer->setFixedSize(kSymbolSide, kSymbolSide);
    m_pin->setFixedSize(kSymbolSide, kSymbolSide);
    m_transfer->setObjectName(QStringLiteral("PanelToolbarTransfer"));
    m_transfer->setToolTip(tr("File transfers"));
    m_pin->setObjectName(QStringLiteral("PanelToolbarPin"));
    m_addMenu->setMaximumWidth(kAddMenuMaxWidth);
    m_done->setObjectName(QStringLiteral("PanelToolbarDone"));
    // Clicking Done leaves the keyboard focus where it was, and the button never becomes a
    // dialog's default by gaining focus.
    m_done->setFocusPolicy(Qt::NoFocus);
    m_done->setAutoDefault(false);

    m_row->setContentsMargins(PanelChrome::sideMargin, 0, PanelChrome::sideMargin, 0);
    m_row->setSpacing(4);
    // The layout takes ownership of the three spacers; the members stay only so that
    // refreshSpacing() can change their policies.
    m_row->addSpacerItem(m_leading);
    m_row->addWidget(m_transfer, 0, Qt::AlignVCenter);
    m_row->addWidget(m_pin, 0, Qt::AlignVCenter);
    m_row->addSpacerItem(m_middle);
    m_row->addWidget(m_addMenu, 0, Qt::AlignVCenter);
    m_row->addWidget(m_done, 0, Qt::AlignVCenter);
    // m_more stays null both without a factory and when the factory returns null, which is why
    // refreshItems() tests it before use.
    if (m_env.makeMoreMenu) {
        m_more = m_env.makeMoreMenu(this);
        if (m_more)
            m_row->addWidget(m_more, 0, Qt::AlignVCenter);
    }
    m_row->addSpacerItem(m_trailing);

    connect(m_transfer, &QToolButton::clicked, this, [this] { setShowingPopover(true); });
    connect(m_pin, &QToolButton::clicked, this, &PanelToolbarView::togglePin);
    connect(m_done, &QPushButton::clicked, this, &PanelToolbarView::done);

    ControlPanelState* panel = m_state->controlPanelState();
    // One handler serves all six signals: refreshItems() rereads every flag, so it does not matter
    // which one changed or in what order.
    for (auto signal :
         {&ControlPanelState::showToolbarProgressCircleChanged, &ControlPanelState::showToolbarPinChanged,
          &ControlPanelState::showToolbarAddMenuChanged, &ControlPanelState::showToolbarReorderDoneChanged,
          &ControlPanelState::showToolbarMenuChanged, &ControlPanelState::pinnedChanged})
        connect(panel, signal, this, &PanelToolbarView::refreshItems);
    connect(panel, &ControlPanelState::gridSizeChanged, this, &PanelToolbarView::refreshSpacing);
    connect(m_state->transferJobs(), &TransferJobs::transferWorkersChanged, this,
            &PanelToolbarView::refreshTransferSymbol);
    connect(m_state->transferJobs(), &TransferJobs::transferWorkerErrorChanged, this,
            &PanelToolbarView::refreshTransferSymbol);
    // The signals tell of later changes only, so the starting values are read here, once all the
    // items are in the row.
    refreshItems();
    refreshTransferSymbol();
    refreshSpacing();
}

// A failure outranks the count: 3 jobs with an error give the triangle, not "3.circle". Without an
// error, 0 gives "circle", 9 gives "9.circle" and 10 gives "plus.circle".
QString PanelToolbarView::transferSymbol(qsizetype jobs, bool error)
{
    if (error)
        return QStringLiteral("exclamationmark.triangle.fill");
    if (jobs <= 0)
        return QStringLiteral("circle");
    if (jobs <= 9)
        return QStringLiteral("%1.circle").arg(jobs);
    return QStringLiteral("plus.circle");
}

void PanelToolbarView::refreshTransferSymbol()
{
    // Symbol and tint depend on the error and the symbol on the count as well, so either signal
    // leads here and both values are read afresh.
    const bool error = m_state->transferJobs()->transferWorkerError();
    m_transfer->setSymbolName(transferSymbol(m_state->transferJobs()->transferWorkers().size(), error));
    m_transfer->setTint(error ? std::optional<QColor>(kWarningRed) : std::nullopt);
}

// Hidden widgets take no room in a box layout, so the remaining items close up without any change
// to the row itself.
void PanelToolbarView::refreshItems()
{
    const ControlPanelState* panel = m_state->controlPanelState();
    m_transfer->setVisible(panel->showToolbarProgressCircle());
    m_pin->setVisible(panel->showToolbarPin());
    m_pin->setSymbolName(panel->pinned() ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pin->setToolTip(panel->pinned() ? tr("Unpin") : tr("Keep above other windows"));
    m_addMenu->setVisible(panel->showToolbarAddMenu());
    m_done->setVisible(panel->showToolbarReorderDone());
    if (m_more)
        m_more->setVisible(panel->showToolbarMenu());
}

bool PanelToolbarView::hasFlexibleSpace() const
{
    return m_state->controlPanelState()->gridSize().width >= 3;
}

void PanelToolbarView::refreshSpacing()
{
    // Wide panels part the items with the flexible space; narrow ones keep them together in the middle.
    const bool parted = hasFlexibleSpace();
    // All three spacers have a size hint of 0, so a Fixed one vanishes and an Expanding one takes
    // what is left. At width 3 only the middle grows, pushing transfer and pin to the left and the
    // rest to the right; at width 2 the outer two grow alike and centre the group.
    m_middle->changeSize(0, 0, parted ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_leading->changeSize(0, 0, parted ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_trailing->changeSize(0, 0, parted ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A spacer does not tell its layout that it changed; without this the row would keep the
    // geometry it had worked out before.
    m_row->invalidate();
}

void PanelToolbarView::setShowingPopover(bool showing)
{
    if (showing == m_showingPopover)
        return;
    // Set before the popover is touched, so a closed signal sent while it hides merely writes
    // false once more.
    m_showingPopover = showing;
    if (!showing) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    // Done before the popover opens; the button returns to its count symbol through
    // transferWorkerErrorChanged.
    if (m_state->transferJobs()->transferWorkerError())
        m_state->transferJobs()->setTransferWorkerError(false);
    if (!m_popover) {
        m_popover = new TransferPopover(m_state->transferJobs(), this);
        // The popover can also close without a call to setShowingPopover(false). If the flag
        // stayed true then, the next click would return at the first test and open nothing.
        connect(m_popover, &TransferPopover::closed, this, [this] { m_showingPopover = false; });
    }
    m_popover->popup(m_transfer);
}

void PanelToolbarView::togglePin()
{
    ControlPanelState* panel = m_state->controlPanelState();
    const bool pin = !panel->pinned();
    // The window is told before the state, so whoever listens to pinnedChanged runs after the
    // callback has returned.
    if (m_env.setFloating)
        m_env.setFloating(pin);
    panel->setPinned(pin);
}

void PanelToolbarView::done()
{
    // No button is touched here: the Add menu and Done go away once their flags in the control
    // panel state change.
    m_state->leaveLayoutMode();
}
