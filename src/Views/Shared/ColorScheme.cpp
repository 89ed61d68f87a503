#include "Views/Shared/ColorScheme.h"

#include "Model/Settings.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <initializer_list>
#include <utility>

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

using Roles = std::initializer_list<std::pair<QPalette::ColorRole, QRgb>>;

// A palette from one colour per role; the disabled texts take `disabledText`.
QPalette paletteOf(Roles roles, QRgb disabledText)
{
    QPalette p;
    for (const auto& [role, rgb] : roles)
        p.setColor(role, QColor(rgb));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(disabledText));
    return p;
}

QPalette darkPalette()
{
    // clang-format off
    return paletteOf({{QPalette::Window, 0x2b2b2d},      {QPalette::WindowText, 0xececee},
                      {QPalette::Base, 0x1e1e20},        {QPalette::AlternateBase, 0x333336},
                      {QPalette::ToolTipBase, 0x2b2b2d}, {QPalette::ToolTipText, 0xececee},
                      {QPalette::PlaceholderText, 0x8e8e93}, {QPalette::Text, 0xececee},
                      {QPalette::Button, 0x3a3a3d},      {QPalette::ButtonText, 0xececee},
                      {QPalette::BrightText, 0xffffff},  {QPalette::Light, 0x4a4a4e},
                      {QPalette::Midlight, 0x404044},    {QPalette::Mid, 0x303033},
                      {QPalette::Dark, 0x18181a},        {QPalette::Shadow, 0x000000},
                      {QPalette::Highlight, 0x2f7cf6},   {QPalette::HighlightedText, 0xffffff},
                      {QPalette::Link, 0x5aa5ff},        {QPalette::LinkVisited, 0xa88bf0}},
                     0x7a7a80);
    // clang-format on
}

QPalette lightPalette()
{
    // clang-format off
    return paletteOf({{QPalette::Window, 0xececec},      {QPalette::WindowText, 0x1d1d1f},
                      {QPalette::Base, 0xffffff},        {QPalette::AlternateBase, 0xf5f5f5},
                      {QPalette::ToolTipBase, 0xffffff}, {QPalette::ToolTipText, 0x1d1d1f},
                      {QPalette::PlaceholderText, 0x86868b}, {QPalette::Text, 0x1d1d1f},
                      {QPalette::Button, 0xf6f6f6},      {QPalette::ButtonText, 0x1d1d1f},
                      {QPalette::BrightText, 0xffffff},  {QPalette::Light, 0xffffff},
                      {QPalette::Midlight, 0xe3e3e3},    {QPalette::Mid, 0xb8b8b8},
                      {QPalette::Dark, 0xa0a0a0},        {QPalette::Shadow, 0x606060},
                      {QPalette::Highlight, 0x2f7cf6},   {QPalette::HighlightedText, 0xffffff},
                      {QPalette::Link, 0x0a64d8},        {QPalette::LinkVisited, 0x6e3fc8}},
                     0x9a9a9e);
    // clang-format on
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
        useStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(darkPalette());
        return;
    case SettingCustomColorScheme::light:
        useStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(lightPalette());
        return;
    case SettingCustomColorScheme::system:
        useStyle(system.styleName);
        QApplication::setPalette(system.palette);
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
