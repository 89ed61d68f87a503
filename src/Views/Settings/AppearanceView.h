#pragma once

#include "Model/SettingEnums.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class DefaultsStore;

// One round colour swatch of the tab highlight row.
class HighlightSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit HighlightSwatch(SettingWindowHighlightColor color, QWidget* parent = nullptr);
    SettingWindowHighlightColor color() const { return m_color; }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingWindowHighlightColor m_color;
};

// The Appearance tab of the settings window: light or dark look, the edge tabs' size, width and highlight, and the
// panels' opacity. Each change is stored at once and pushed to the running windows.
class AppearanceView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        // Switch a panel window between opaque and translucent; each does nothing while its panel does not exist.
        std::function<void(bool opaque)> setControlPanelOpaque;
        std::function<void(bool opaque)> setActionPanelOpaque;
        // Gives the program the chosen look.
        std::function<void(SettingCustomColorScheme)> applyAppearance;
    };
    // The program's look; the panels' switches come from the application (none here).
    static Environment defaultEnvironment();

    explicit AppearanceView(DefaultsStore& store, Environment environment = defaultEnvironment(),
                            QWidget* parent = nullptr);

    void applyAppearance();
    void applyPanelOpacity();

private:
    QWidget* widthSlider();
    QWidget* swatches();

    DefaultsStore& m_store;
    Environment m_env;
};
