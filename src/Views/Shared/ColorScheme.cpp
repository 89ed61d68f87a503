#include "Views/Shared/ColorScheme.h"

#include "Model/Settings.h"
#include "Views/Shared/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace ColorScheme {
namespace {
struct SystemLook {
    QString styleName;
    QPalette palette;
};

// The desktop's look, taken before the program first changes it.
const SystemLook& systemLook()
{
    static const SystemLook look{QApplication::style() ? QApplication::style()->name() : QString(),
                                 QApplication::palette()};
    return look;
}

// Sets the named style unless it is the one in use: a new style repolishes every widget there is.
void useStyle(const QString& name)
{
    if (QApplication::style() && QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0)
        return;
    if (QStyle* style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

} // namespace

void apply(SettingCustomColorScheme scheme)
{
    const SystemLook& system = systemLook();
    switch (scheme) {
    case SettingCustomColorScheme::dark:
    case SettingCustomColorScheme::light: {
        const Theme::Look look = scheme == SettingCustomColorScheme::dark ? Theme::Look::dark : Theme::Look::light;
        useStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(Theme::palette(look));
        QApplication::setPalette(Theme::checkBoxPalette(look), "QCheckBox");
        return;
    }
    case SettingCustomColorScheme::system:
        useStyle(system.styleName);
        QApplication::setPalette(system.palette);
        QApplication::setPalette(system.palette, "QCheckBox");
        return;
    }
}

SettingCustomColorScheme stored()
{
    // Kept as a number by the settings, or as its text.
    bool whole = false;
    const qint64 raw = sharedDefaults().textValue(Settings::appearance.name()).value_or(QString()).toLongLong(&whole);
    return (whole ? settingFromRaw<SettingCustomColorScheme>(raw) : std::nullopt)
        .value_or(SettingCustomColorScheme::system);
}

void applyStored()
{
    apply(stored());
}

} // namespace ColorScheme
