#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class DefaultsStore;
class GlobalShortcut;
class LoginItem;
class QCheckBox;
class QKeySequenceEdit;
class QLabel;

// The General tab of the settings window: every row bound to its key in the store, the "showPanel" recorder, launch
// at login, and the support actions.
class SettingsGeneralView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        std::shared_ptr<LoginItem> loginItem; // null: the switch is disabled
        GlobalShortcut* shortcut = nullptr;   // reports a combination it cannot grab
        std::function<void()> exportLogs;
        std::function<void()> exportConfig;
    };
    // The platform's login item and shortcut layer, and the diagnostics exports.
    static Environment defaultEnvironment();

    explicit SettingsGeneralView(DefaultsStore& store, Environment environment = defaultEnvironment(),
                                 QWidget* parent = nullptr);

    // Removes every stored bookmark: the keys that begin with "bd_".
    static void resetSecureURLs(DefaultsStore& store);
    // Removes every key of the store, but keeps the data version, so the tile sets still in memory are not migrated
    // again when they are next saved and the program starts anew.
    static void resetUserDefaults(DefaultsStore& store);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* tabPositions();
    QWidget* shortcutRecorder();
    QWidget* delayStepper();
    QWidget* launchAtLogin();
    QWidget* panelAtLaunch();
    QWidget* updateCheck();
    QWidget* supportActions();
    void refreshLoginItem();
    void showStoredShortcut();

    DefaultsStore& m_store;
    Environment m_env;
    QCheckBox* m_loginSwitch = nullptr;
    QLabel* m_loginProblem = nullptr;
    QKeySequenceEdit* m_recorder = nullptr;
    QLabel* m_shortcutProblem = nullptr;
};
