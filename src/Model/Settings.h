#pragma once

#include "Model/SettingEnums.h"
#include "Platform/DefaultsStore.h"

#include <QString>

#include <type_traits>

// Every setting of the program: its key in the application's store and its default. Reading gives the stored value,
// or the default when the key is absent, holds another type, or holds a whole number that is no raw value of the
// enum. Writing stores enums as their raw value.
template <typename T>
struct Setting {
    // What reading gives: text settings read as QString.
    using Value = std::conditional_t<std::is_same_v<T, const char*>, QString, T>;

    const char* key;
    T defaultValue;

    QString name() const { return QString::fromLatin1(key); }

    Value read(const DefaultsStore& store = sharedDefaults()) const
    {
        const QString k = name();
        if constexpr (SettingEnum<T>) {
            const auto raw = store.integerValue(k);
            if (!raw)
                return defaultValue;
            return settingFromRaw<T>(*raw).value_or(defaultValue);
        } else if constexpr (std::is_same_v<T, bool>) {
            return store.boolValue(k).value_or(defaultValue);
        } else if constexpr (std::is_same_v<T, double>) {
            return store.doubleValue(k).value_or(defaultValue);
        } else {
            return store.stringValue(k).value_or(QString::fromUtf8(defaultValue));
        }
    }

    void write(const Value& value, DefaultsStore& store = sharedDefaults()) const
    {
        if constexpr (SettingEnum<T>)
            store.setValue(name(), QVariant(static_cast<qlonglong>(rawValue(value))));
        else
            store.setValue(name(), QVariant(value));
    }
};

namespace Settings {
inline constexpr Setting<SettingDefaultAction> defaultAction{"defaultAction", SettingDefaultAction::move};
inline constexpr Setting<bool> playSounds{"playSounds", true};
inline constexpr Setting<bool> showAtScreenCenter{"showAtScreenCenter", false};
// Off until the user picks a key: Control is the file managers' own copy key during a drag, and a panel that opened
// under every Control-drag would take their drops away.
inline constexpr Setting<SettingShowActionPanelUsing> showActionPanelUsing{"showActionPanelUsing",
                                                                           SettingShowActionPanelUsing::off};
inline constexpr Setting<bool> showSubdirectories{"showSubdirectories", true};
inline constexpr Setting<double> showSubdirectoriesMenuTimeout{"showSubdirectoriesMenuTimeout", 1.0};
inline constexpr Setting<SettingUpdateCheck> checkForUpdates{"checkForUpdates", SettingUpdateCheck::automatically};
inline constexpr Setting<bool> updateBetaChannelOn{"updateBetaChannelOn", false};
inline constexpr Setting<bool> updateAvailable{"updateAvailable", false};
inline constexpr Setting<const char*> updateLatestVersion{"updateLatestVersion", ""};
inline constexpr Setting<SettingPosition> positionLeft{"positionLeft", SettingPosition::top};
inline constexpr Setting<SettingPosition> positionRight{"positionRight", SettingPosition::none};
inline constexpr Setting<bool> showPanelAtLaunch{"showPanelAtLaunch", false};
inline constexpr Setting<bool> pinPanelAtLaunch{"pinPanelAtLaunch", false};
inline constexpr Setting<bool> collectUsageData{"collectUsageData", true};
inline constexpr Setting<SettingCustomColorScheme> appearance{"appearance", SettingCustomColorScheme::system};
inline constexpr Setting<SettingWindowHighlightColor> windowHighlightColor{"windowHighlightColor",
                                                                           SettingWindowHighlightColor::none};
inline constexpr Setting<SettingPanelOpacity> panelOpacity{"panelOpacity", SettingPanelOpacity::translucent};
inline constexpr Setting<SettingTabSize> tabSize{"tabSize", SettingTabSize::small};
inline constexpr Setting<SettingTabWidth> tabWidth{"tabWidth", SettingTabWidth::width0};
inline constexpr Setting<const char*> updateInfoScreenShownInVersion{"updateInfoScreenShownInVersion", "0.0"};
inline constexpr Setting<const char*> currentVersion{"currentVersion", "2.3"};
} // namespace Settings

// The class with the thirteen shareable settings; nothing creates one.
class ShareableSettingsManager {
public:
    Setting<SettingDefaultAction> defaultAction = Settings::defaultAction;
    Setting<bool> playSounds = Settings::playSounds;
    Setting<bool> showSubdirectories = Settings::showSubdirectories;
    Setting<SettingUpdateCheck> checkForUpdates = Settings::checkForUpdates;
    Setting<SettingPosition> positionLeft = Settings::positionLeft;
    Setting<SettingPosition> positionRight = Settings::positionRight;
    Setting<bool> showPanelAtLaunch = Settings::showPanelAtLaunch;
    Setting<bool> pinPanelAtLaunch = Settings::pinPanelAtLaunch;
    Setting<SettingCustomColorScheme> appearance = Settings::appearance;
    Setting<SettingWindowHighlightColor> windowHighlightColor = Settings::windowHighlightColor;
    Setting<SettingPanelOpacity> panelOpacity = Settings::panelOpacity;
    Setting<SettingTabSize> tabSize = Settings::tabSize;
    Setting<SettingTabWidth> tabWidth = Settings::tabWidth;
};

class UserDefaultsService {};
