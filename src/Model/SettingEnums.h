#pragma once

#include <QString>

#include <array>
#include <optional>

// The setting enums: stored by whole-number raw value, counted from 0 in declaration order.

// clang-format off
enum class SettingDefaultAction : int { copy = 0, move = 1 };
enum class SettingShowActionPanelUsing : int { off = 0, control = 1 };
enum class SettingUpdateCheck : int { automatically = 0, manually = 1 };
enum class SettingPosition : int { none = 0, top = 1, center = 2, bottom = 3 };
enum class SettingPanelOpacity : int { solid = 0, translucent = 1, slightlyTranslucent = 2 };
enum class SettingTabSize : int { small = 0, medium = 1, large = 2 };
enum class SettingTabWidth : int {
    width0 = 0, width1, width2, width3, width4, width5, width6, width7, width8, width9, width10, width11, width12,
    width13
};
enum class SettingCustomColorScheme : int { system = 0, light = 1, dark = 2 };
enum class SettingWindowHighlightColor : int {
    none = 0, white = 1, blue = 2, purple = 3, pink = 4, red = 5, orange = 6, yellow = 7, green = 8, graphite = 9
};

// Number of cases of each setting enum.
template <typename E> struct SettingEnumInfo;
template <> struct SettingEnumInfo<SettingDefaultAction> { static constexpr int count = 2; };
template <> struct SettingEnumInfo<SettingShowActionPanelUsing> { static constexpr int count = 2; };
template <> struct SettingEnumInfo<SettingUpdateCheck> { static constexpr int count = 2; };
template <> struct SettingEnumInfo<SettingPosition> { static constexpr int count = 4; };
template <> struct SettingEnumInfo<SettingPanelOpacity> { static constexpr int count = 3; };
template <> struct SettingEnumInfo<SettingTabSize> { static constexpr int count = 3; };
template <> struct SettingEnumInfo<SettingTabWidth> { static constexpr int count = 14; };
template <> struct SettingEnumInfo<SettingCustomColorScheme> { static constexpr int count = 3; };
template <> struct SettingEnumInfo<SettingWindowHighlightColor> { static constexpr int count = 10; };
// clang-format on

template <typename E>
concept SettingEnum = requires
{
    SettingEnumInfo<E>::count;
};

template <SettingEnum E>
constexpr int rawValue(E value)
{
    return static_cast<int>(value);
}

// Accepts exactly the listed raw values.
template <SettingEnum E>
constexpr std::optional<E> settingFromRaw(qint64 raw)
{
    if (raw < 0 || raw >= SettingEnumInfo<E>::count)
        return std::nullopt;
    return static_cast<E>(raw);
}

// Every case, in declaration order.
template <SettingEnum E>
constexpr std::array<E, SettingEnumInfo<E>::count> allCases()
{
    std::array<E, SettingEnumInfo<E>::count> cases{};
    for (int i = 0; i < SettingEnumInfo<E>::count; ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

// 1 to 13 give the case with that raw value; every other number gives width0.
SettingTabWidth settingTabWidthFrom(qint64 value);

// The label the settings window shows for a case: the one place each word is spelled.
QString settingLabel(SettingDefaultAction value);
QString settingLabel(SettingShowActionPanelUsing value);
QString settingLabel(SettingUpdateCheck value);
QString settingLabel(SettingPosition value);
QString settingLabel(SettingPanelOpacity value);
QString settingLabel(SettingTabSize value);
QString settingLabel(SettingCustomColorScheme value);
QString settingLabel(SettingWindowHighlightColor value);
