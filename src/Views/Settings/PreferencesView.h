#pragma once

#include "Views/Settings/AppearanceView.h"
#include "Views/Settings/SettingsGeneralView.h"

#include <QWidget>

class QTabWidget;

// The settings window's content: the General and Appearance tabs, 640 wide, built afresh from the store.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    PreferencesView(DefaultsStore& store, SettingsGeneralView::Environment general,
                    AppearanceView::Environment appearance, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    SettingsGeneralView* general() const { return m_general; }
    AppearanceView* appearance() const { return m_appearance; }

    static constexpr int windowWidth = 640;

private:
    QTabWidget* m_tabs = nullptr;
    SettingsGeneralView* m_general = nullptr;
    AppearanceView* m_appearance = nullptr;
};
