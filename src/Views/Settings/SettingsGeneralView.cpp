/*
 * Builds the General tab as labelled rows, most of them controls bound to the settings store
 * through SettingBinding. Three parts go their own way. The shortcut recorder writes its key
 * itself and shows registration failures that come back from the environment. The login switch
 * acts on the login item and is read from there again, not from the store. The update button and
 * changes of the tab positions just post notifications for others to act on. The constructor calls
 * the row builders, which also set the member pointers that showEvent() and the refresh methods
 * rely on.
 */
#include "Views/Settings/SettingsGeneralView.h"

#include "Model/Settings.h"
#include "Platform/GlobalShortcut.h"
#include "Platform/LoginItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Root/MigrationService.h"
#include "Services/DiagnosticsExport.h"
#include "Services/Logger.h"
#include "Views/Settings/DelayStepper.h"
#include "Views/Settings/SettingBinding.h"
#include "Views/Settings/SettingsRows.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {
// Gives `owner` a vertical layout without margins. Constructing the layout with a widget installs
// it there, so this is for widgets that have no layout yet.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* v = new QVBoxLayout(owner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}
} // namespace

// Connects the tab to the real platform services. The shortcut is a plain pointer taken from the
// one the platform services hold, so they keep ownership and have to outlive the view.
SettingsGeneralView::Environment SettingsGeneralView::defaultEnvironment()
{
    Environment env;
    env.loginItem = platform().loginItem;
    env.shortcut = platform().globalShortcut.get();
    env.exportLogs = [] { DiagnosticsExport().exportLogs(); };
    env.exportConfig = [] { LogConfig::exportConfig(); };
    return env;
}

// The order of the calls is the order on screen, with dividers between the groups. The store is
// kept by reference and used by handlers for as long as the view lives, so it must outlive the
// view.
SettingsGeneralView::SettingsGeneralView(DefaultsStore& store, Environment environment, QWidget* parent)
    : QWidget(parent), m_store(store), m_env(std::move(environment))
{
    using namespace SettingBinding;
    setObjectName(QStringLiteral("SettingsGeneralView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    SettingsRows::addRow(layout, tr("Tab Positions:"), tabPositions(), QStringLiteral("tabPositions"));
    SettingsRows::addRow(layout, tr("Panel Shortcut:"), shortcutRecorder(), QStringLiteral("panelShortcut"));
    SettingsRows::addRow(
        layout, tr("Show at Screen Center:"),
        SettingsRows::indented(toggle(store, Settings::showAtScreenCenter, QStringLiteral("showAtScreenCenter"))),
        QStringLiteral("showAtScreenCenterRow"));
    SettingsRows::addDivider(layout);

    auto* action = new QWidget;
    auto* actionColumn = column(action, 4);
    actionColumn->addWidget(picker(store, Settings::defaultAction,
                                   {SettingDefaultAction::move, SettingDefaultAction::copy},
                                   QStringLiteral("defaultAction")));
    // The help text is narrowed by the indent it is about to get, so that text and indent together
    // fill exactly the control width.
    actionColumn->addWidget(
        SettingsRows::indented(SettingsRows::helpText(tr("Use the Alt key to shift to the other action"), nullptr,
                                                      SettingsRows::controlWidth - SettingsRows::indent)));
    SettingsRows::addRow(layout, tr("Default Action:"), action, QStringLiteral("defaultActionRow"));

    auto* panelKey = new QWidget;
    auto* panelKeyColumn = column(panelKey, 4);
    panelKeyColumn->addWidget(picker(store, Settings::showActionPanelUsing,
                                     {SettingShowActionPanelUsing::off, SettingShowActionPanelUsing::control},
                                     QStringLiteral("showActionPanelUsing")));
    panelKeyColumn->addWidget(SettingsRows::indented(SettingsRows::helpText(
        tr("When dragging a file/folder, press this key to open the action panel where the cursor is"), nullptr,
        SettingsRows::controlWidth - SettingsRows::indent)));
    SettingsRows::addRow(layout, tr("Action Panel Shortcut:"), panelKey, QStringLiteral("actionPanelShortcut"));

    SettingsRows::addRow(layout, tr("Play Sound on Completion:"),
                         SettingsRows::indented(toggle(store, Settings::playSounds, QStringLiteral("playSounds"))),
                         QStringLiteral("playSoundsRow"));
    SettingsRows::addDivider(layout);

    SettingsRows::addRow(
        layout, tr("Show Subfolders:"),
        SettingsRows::indented(toggle(store, Settings::showSubdirectories, QStringLiteral("showSubdirectories"))),
        QStringLiteral("showSubdirectoriesRow"));
    SettingsRows::addRow(layout, tr("Subfolder menu delay:"), delayStepper(), QStringLiteral("subfolderDelay"));
    SettingsRows::addDivider(layout);

    SettingsRows::addRow(layout, tr("Launch at Login:"), launchAtLogin(), QStringLiteral("launchAtLoginRow"));
    SettingsRows::addRow(layout, tr("Show Panel at Launch:"), panelAtLaunch(), QStringLiteral("panelAtLaunch"));
    SettingsRows::addDivider(layout);

    SettingsRows::addRow(layout, tr("Check for Updates:"), updateCheck(), QStringLiteral("checkForUpdatesRow"));
    SettingsRows::addRow(
        layout, tr("Include Beta Updates:"),
        SettingsRows::indented(toggle(store, Settings::updateBetaChannelOn, QStringLiteral("updateBetaChannelOn"))),
        QStringLiteral("betaRow"));
    SettingsRows::addDivider(layout);

    SettingsRows::addRow(layout, tr("Debug (Support):"), supportActions(), QStringLiteral("support"));
    layout->addStretch(1);

    // The edge tabs follow a change of either position, whatever made it; showing the tab posts nothing.
    for (const QString& key : {Settings::positionLeft.name(), Settings::positionRight.name()})
        onChange(store, key, this, [] { NotificationCenter::shared().post(Notifications::windowReload); });
}

// Builds two pop-ups side by side with the same choices, each bound to its own key. Neither tells
// the edge tabs anything: the handlers at the end of the constructor do that when a key changes.
QWidget* SettingsGeneralView::tabPositions()
{
    using namespace SettingBinding;
    const QList<SettingPosition> items{SettingPosition::top, SettingPosition::center, SettingPosition::bottom,
                                       SettingPosition::none};
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);

    auto* left = new QWidget(box);
    auto* leftColumn = column(left, 4);
    leftColumn->addWidget(picker(m_store, Settings::positionLeft, items, QStringLiteral("positionLeft")));
    QLabel* leftCaption = SettingsRows::helpText(tr("Left"));
    // Indents the left caption to line it up with the pop-up's content; the right caption is
    // aligned to the right edge and needs none.
    leftCaption->setContentsMargins(SettingsRows::indent, 0, 0, 0);
    leftColumn->addWidget(leftCaption, 0, Qt::AlignLeft);

    auto* right = new QWidget(box);
    auto* rightColumn = column(right, 4);
    rightColumn->addWidget(picker(m_store, Settings::positionRight, items, QStringLiteral("positionRight")));
    rightColumn->addWidget(SettingsRows::helpText(tr("Right")), 0, Qt::AlignRight);

    h->addWidget(left, 1);
    h->addWidget(right, 1);
    return box;
}

// Builds the shortcut field and the line below it that tells why a combination could not be
// registered. Recording writes the store, and the field is refreshed from the store. The clear
// action is found by the object name Qt gives it inside the line edit; if that lookup finds
// nothing, no handler for removing the key is connected.
QWidget* SettingsGeneralView::shortcutRecorder()
{
    auto* box = new QWidget;
    auto* v = column(box, 4);
    m_recorder = new QKeySequenceEdit(box);
    m_recorder->setObjectName(QStringLiteral("shortcutRecorder"));
    m_recorder->setClearButtonEnabled(true);
    v->addWidget(m_recorder);
    m_shortcutProblem = SettingsRows::helpText(QString(), box);
    m_shortcutProblem->setObjectName(QStringLiteral("shortcutProblem"));
    m_shortcutProblem->setContentsMargins(SettingsRows::indent, 0, 0, 0);
    m_shortcutProblem->hide();
    v->addWidget(m_shortcutProblem);

    // The refresh runs at once, so both the recorder and the problem label must exist by now. A
    // changed combination hides the old message, which was about the previous one.
    SettingBinding::follow(m_store, kShowPanelShortcutKey, m_recorder, [this] {
        showStoredShortcut();
        m_shortcutProblem->hide();
    });
    // Keys only record. A recording empties the field while it runs, and one that caught no key leaves the
    // recorded combination as it was: the combination tried out here goes to the grab that holds it, so only its
    // modifiers arrive. Only the clear button forgets the combination.
    connect(m_recorder, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& recorded) {
        if (recorded.isEmpty())
            return;
        // One chord only: of a recorded sequence the first chord is the combination.
        const QKeySequence chord(recorded[0]);
        // Portable text does not depend on the user's language, and showStoredShortcut() parses
        // the same format. The two have to stay in step.
        m_store.setValue(kShowPanelShortcutKey, chord.toString(QKeySequence::PortableText));
        if (recorded.count() > 1) {
            // After recording Ctrl+K, Ctrl+C the store holds Ctrl+K, so the field is cut down to
            // that too. The blocker keeps this from counting as another recording.
            const QSignalBlocker block(m_recorder);
            m_recorder->setKeySequence(chord);
        }
    });
    // Covers a recording that ended without a key: the handler above ignored the empty sequence,
    // so the stored combination is still there to be shown again.
    connect(m_recorder, &QKeySequenceEdit::editingFinished, this, [this] {
        if (m_recorder->keySequence().isEmpty())
            showStoredShortcut();
    });
    // The clear button is the line edit's own clear action.
    if (auto* clear = m_recorder->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        connect(clear, &QAction::triggered, this, [this] { m_store.remove(kShowPanelShortcutKey); });
    // Without a shortcut service the recorder still works and stores, but there is nothing to
    // report failures.
    if (m_env.shortcut) {
        connect(m_env.shortcut, &GlobalShortcut::registrationFailed, this,
                [this](const QKeySequence& sequence, const QString& reason) {
                    // A report about a combination that is no longer in the field is dropped, so
                    // the message always belongs to the one the user sees.
                    if (sequence != m_recorder->keySequence())
                        return;
                    m_shortcutProblem->setText(reason);
                    m_shortcutProblem->show();
                });
    }
    return box;
}

// Builds the delay's label with its down and up buttons. The buttons change just the stored value,
// and the label follows the store, so it also shows changes made elsewhere.
QWidget* SettingsGeneralView::delayStepper()
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(SettingsRows::indent, 0, 0, 0);
    h->setSpacing(4);
    auto* value = new QLabel(box);
    value->setObjectName(QStringLiteral("delayLabel"));
    value->setTextFormat(Qt::PlainText);
    value->setFixedWidth(50);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->addWidget(value);
    const auto makeButton = [box](Qt::ArrowType arrow, const QString& name) {
        auto* button = new QToolButton(box);
        button->setObjectName(name);
        button->setArrowType(arrow);
        // Holding a button down repeats its clicked signal, and each repeat moves the delay by
        // another tenth.
        button->setAutoRepeat(true);
        button->setFixedSize(22, 22);
        return button;
    };
    QToolButton* down = makeButton(Qt::DownArrow, QStringLiteral("delayDown"));
    QToolButton* up = makeButton(Qt::UpArrow, QStringLiteral("delayUp"));
    h->addWidget(down);
    h->addWidget(up);
    h->addStretch(1);

    const auto setting = Settings::showSubdirectoriesMenuTimeout;
    SettingBinding::follow(m_store, setting.name(), value,
                           [this, value, setting] { value->setText(DelayStepper::label(setting.read(m_store))); });
    // Starts from the stored value, not from the label's text. At a bound the step returns the
    // same value, for example 1.5 upwards gives 1.5, and nothing is written.
    const auto press = [this, setting](int direction) {
        const double next = DelayStepper::step(setting.read(m_store), direction);
        if (next != setting.read(m_store))
            setting.write(next, m_store);
    };
    connect(down, &QToolButton::clicked, this, [press] { press(-1); });
    connect(up, &QToolButton::clicked, this, [press] { press(+1); });
    return box;
}

// Builds the switch for starting at login, with a hidden line for errors. The switch is disabled
// when there is no login item to act on.
QWidget* SettingsGeneralView::launchAtLogin()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    m_loginSwitch = new QCheckBox(box);
    m_loginSwitch->setObjectName(QStringLiteral("launchAtLogin"));
    m_loginSwitch->setEnabled(m_env.loginItem != nullptr);
    // A change that could not be made is told here, beside the switch, not only in the log.
    m_loginProblem = new QLabel(box);
    m_loginProblem->setObjectName(QStringLiteral("launchAtLoginProblem"));
    m_loginProblem->setWordWrap(true);
    m_loginProblem->hide();
    v->addWidget(m_loginSwitch);
    v->addWidget(m_loginProblem);
    // Sets the first state before the handler is connected, so that opening the tab does not ask
    // the login item for a change.
    refreshLoginItem();
    connect(m_loginSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_env.loginItem)
            return;
        QString error;
        if (!m_env.loginItem->setEnabled(on, &error)) {
            const QString problem = tr("Launch at login could not be changed: %1").arg(error);
            Logger::warning(problem);
            // The user's click has already moved the switch, so it is set back to what the login
            // item really reports. The refresh blocks signals; otherwise moving it back would
            // request a second change.
            refreshLoginItem();
            m_loginProblem->setText(problem);
            m_loginProblem->show();
            return;
        }
        m_loginProblem->hide();
    });
    return SettingsRows::indented(box);
}

// Shows the login item's own state, and off when there is none. It is called on building, on each
// show and after a failed change.
void SettingsGeneralView::refreshLoginItem()
{
    const QSignalBlocker block(m_loginSwitch);
    m_loginSwitch->setChecked(m_env.loginItem && m_env.loginItem->isEnabled());
}

// Builds the switch for showing the panel at launch and, beside it, the pin switch that depends on
// it. Each has its own key.
QWidget* SettingsGeneralView::panelAtLaunch()
{
    using namespace SettingBinding;
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(SettingsRows::indent, 0, 0, 0);
    h->setSpacing(8);
    QCheckBox* show = toggle(m_store, Settings::showPanelAtLaunch, QStringLiteral("showPanelAtLaunch"));
    h->addWidget(show, 0, Qt::AlignTop);

    auto* pinColumn = new QWidget(box);
    auto* v = column(pinColumn, 2);
    auto* pinRow = new QWidget(pinColumn);
    auto* pinLayout = new QHBoxLayout(pinRow);
    pinLayout->setContentsMargins(0, 0, 0, 0);
    pinLayout->setSpacing(0);
    auto* pinLabel = new QLabel(tr("Pin:"), pinRow);
    pinLabel->setTextFormat(Qt::PlainText);
    pinLayout->addWidget(pinLabel);
    QCheckBox* pin = toggle(m_store, Settings::pinPanelAtLaunch, QStringLiteral("pinPanelAtLaunch"));
    pinLayout->addSpacing(4);
    pinLayout->addWidget(pin);
    pinLayout->addStretch(1);
    v->addWidget(pinRow);
    v->addWidget(SettingsRows::helpText(tr("Show always on top"), pinColumn));
    h->addWidget(pinColumn, 1, Qt::AlignTop);

    // The pin switch follows two keys: toggle() keeps its check mark in step with its own, and
    // this keeps it usable just while the panel is shown at launch. Disabling it leaves its stored
    // value alone, so the choice is back when the first switch is turned on again.
    follow(m_store, Settings::showPanelAtLaunch.name(), pin, [this, pin, pinLabel] {
        const bool on = Settings::showPanelAtLaunch.read(m_store);
        pin->setEnabled(on);
        pinLabel->setEnabled(on);
    });
    return box;
}

// Pairs the choice between automatic and manual checks with a button for checking at once. The
// button posts a notification whatever the choice is, and the check itself is up to whoever
// listens.
QWidget* SettingsGeneralView::updateCheck()
{
    using namespace SettingBinding;
    auto* box = new QWidget;
    auto* v = column(box, 6);
    v->addWidget(picker(m_store, Settings::checkForUpdates,
                        {SettingUpdateCheck::automatically, SettingUpdateCheck::manually},
                        QStringLiteral("checkForUpdates")));
    auto* check = new QPushButton(tr("Check now"), box);
    check->setObjectName(QStringLiteral("checkNow"));
    check->setMinimumWidth(80 + 16);
    connect(check, &QPushButton::clicked, this,
            [] { NotificationCenter::shared().post(Notifications::appCheckForUpdates); });
    v->addWidget(check, 0, Qt::AlignLeft);
    return box;
}

// Builds the two export buttons and the menu of reset actions. The exports run through the
// environment, while the resets work directly on the store.
QWidget* SettingsGeneralView::supportActions()
{
    auto* box = new QWidget;
    auto* v = column(box, 6);
    // Replaces the zero margins set by column(), so that the buttons line up with the other
    // indented controls.
    v->setContentsMargins(SettingsRows::indent, 0, 0, 0);
    auto* buttons = new QWidget(box);
    auto* h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 0, 0, 0);
    auto* logs = new QPushButton(tr("Export Logs"), buttons);
    logs->setObjectName(QStringLiteral("exportLogs"));
    auto* config = new QPushButton(tr("Export Config"), buttons);
    config->setObjectName(QStringLiteral("exportConfig"));
    h->addWidget(logs);
    h->addWidget(config);
    h->addStretch(1);
    connect(logs, &QPushButton::clicked, this, [this] {
        // An environment may leave this function empty, and calling an empty std::function throws;
        // the button then does nothing.
        if (m_env.exportLogs)
            m_env.exportLogs();
    });
    connect(config, &QPushButton::clicked, this, [this] {
        if (m_env.exportConfig)
            m_env.exportConfig();
    });
    v->addWidget(buttons);

    auto* menuButton = new QToolButton(box);
    menuButton->setObjectName(QStringLiteral("supportActions"));
    menuButton->setText(tr("Support actions"));
    // A press opens the menu straight away; the button has no action of its own.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("supportActionsMenu"));
    QAction* note = menu->addAction(tr("Use these actions only when directed by support."));
    // A disabled entry serves as a heading: it can be read but not chosen.
    note->setEnabled(false);
    QAction* secure = menu->addAction(tr("Reset secure URLs"));
    secure->setObjectName(QStringLiteral("resetSecureURLs"));
    connect(secure, &QAction::triggered, this, [this] { resetSecureURLs(m_store); });
    QAction* defaults = menu->addAction(tr("Reset user defaults"));
    defaults->setObjectName(QStringLiteral("resetUserDefaults"));
    connect(defaults, &QAction::triggered, this, [this] { resetUserDefaults(m_store); });
    menuButton->setMenu(menu);
    v->addWidget(menuButton, 0, Qt::AlignLeft);
    return box;
}

// Puts the stored combination into the field. With no stored key the text is empty, which parses
// to an empty sequence and leaves the field blank.
void SettingsGeneralView::showStoredShortcut()
{
    // Otherwise setting the field would look like a recording and write the same combination to
    // the store again.
    const QSignalBlocker block(m_recorder);
    m_recorder->setKeySequence(QKeySequence::fromString(m_store.stringValue(kShowPanelShortcutKey).value_or(QString()),
                                                        QKeySequence::PortableText));
}

void SettingsGeneralView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Launch at login lives outside the store: read it again each time the tab is shown.
    refreshLoginItem();
}

// Removes each entry whose key starts with "bd_", in exactly that case: "bd_x" goes, while "BD_x"
// and "my_bd_x" stay.
void SettingsGeneralView::resetSecureURLs(DefaultsStore& store)
{
    // The loop runs over a copy of the entries, so removing from the store does not disturb the
    // iterator.
    const QVariantMap snapshot = store.dictionaryRepresentation();
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("bd_"), Qt::CaseSensitive))
            store.remove(it.key());
    }
}

// Empties the store apart from the data version, after which settings read as their defaults.
// Bound controls redraw through the store's change signal, so the tab needs no refresh of its own.
void SettingsGeneralView::resetUserDefaults(DefaultsStore& store)
{
    const QVariantMap snapshot = store.dictionaryRepresentation();
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        // The version is left in place during the loop, so a handler that runs on one of the
        // removals does not find it missing. It is then overwritten with the current one below.
        if (it.key() != Settings::currentVersion.name())
            store.remove(it.key());
    }
    // The tile sets on screen are of the current data version and are written back at their next edit.
    Settings::currentVersion.write(MigrationService::currentDataVersion, store);
}
