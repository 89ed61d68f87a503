/*
 * Maps stored tab width numbers to enum cases and enum cases to the words shown for them. The
 * settingLabel() overloads are picked by enum type, and SettingTabWidth has none, so asking for
 * its label does not compile. The functions keep no state and write nothing.
 */
#include "Model/SettingEnums.h"

SettingTabWidth settingTabWidthFrom(qint64 value)
{
    // The range is checked before the cast because a scoped enum with an int base would take any
    // int as a value. Here 13 gives width13, while 14, 0 and -1 fall through to width0; unlike
    // settingFromRaw(), the caller cannot tell a refused number from a stored 0.
    if (value >= 1 && value <= 13)
        return static_cast<SettingTabWidth>(value);
    return SettingTabWidth::width0;
}

QString settingLabel(SettingDefaultAction value)
{
    // With two cases one test is enough, but a third case added to the enum would be labelled
    // "Move" until this line handles it.
    return value == SettingDefaultAction::copy ? QStringLiteral("Copy") : QStringLiteral("Move");
}

QString settingLabel(SettingShowActionPanelUsing value)
{
    return value == SettingShowActionPanelUsing::off ? QStringLiteral("Off") : QStringLiteral("Control key");
}

QString settingLabel(SettingUpdateCheck value)
{
    return value == SettingUpdateCheck::automatically ? QStringLiteral("Automatically") : QStringLiteral("Manually");
}

QString settingLabel(SettingPosition value)
{
    // There is no default branch, so a compiler with switch warnings on can point out a case added
    // without a label.
    switch (value) {
    case SettingPosition::none:
        return QStringLiteral("None");
    case SettingPosition::top:
        return QStringLiteral("Top");
    case SettingPosition::center:
        return QStringLiteral("Center");
    case SettingPosition::bottom:
        return QStringLiteral("Bottom");
    }
    // Reached only by a value that is no listed case, such as an unchecked cast of 7; the label is
    // then a null string.
    return QString();
}

QString settingLabel(SettingPanelOpacity value)
{
    switch (value) {
    case SettingPanelOpacity::solid:
        return QStringLiteral("Solid");
    case SettingPanelOpacity::translucent:
        return QStringLiteral("Translucent");
    case SettingPanelOpacity::slightlyTranslucent:
        return QStringLiteral("Slightly translucent");
    }
    return QString();
}

QString settingLabel(SettingTabSize value)
{
    switch (value) {
    case SettingTabSize::small:
        return QStringLiteral("Small");
    case SettingTabSize::medium:
        return QStringLiteral("Medium");
    case SettingTabSize::large:
        return QStringLiteral("Large");
    }
    return QString();
}

QString settingLabel(SettingCustomColorScheme value)
{
    switch (value) {
    case SettingCustomColorScheme::system:
        return QStringLiteral("System");
    case SettingCustomColorScheme::light:
        return QStringLiteral("Light");
    case SettingCustomColorScheme::dark:
        return QStringLiteral("Dark");
    }
    return QString();
}

QString settingLabel(SettingWindowHighlightColor value)
{
    switch (value) {
    // The label differs from the case name: `none` is shown as "Translucent".
    case SettingWindowHighlightColor::none:
        return QStringLiteral("Translucent");
    case SettingWindowHighlightColor::white:
        return QStringLiteral("White");
    case SettingWindowHighlightColor::blue:
        return QStringLiteral("Blue");
    case SettingWindowHighlightColor::purple:
        return QStringLiteral("Purple");
    case SettingWindowHighlightColor::pink:
        return QStringLiteral("Pink");
    case SettingWindowHighlightColor::red:
        return QStringLiteral("Red");
    case SettingWindowHighlightColor::orange:
        return QStringLiteral("Orange");
    case SettingWindowHighlightColor::yellow:
        return QStringLiteral("Yellow");
    case SettingWindowHighlightColor::green:
        return QStringLiteral("Green");
    case SettingWindowHighlightColor::graphite:
        return QStringLiteral("Graphite");
    }
    return QString();
}
