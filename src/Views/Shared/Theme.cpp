#include "Views/Shared/Theme.h"

#include <QColor>

#include <iterator>

namespace Theme {
namespace {

// A colour in the light and in the dark look.
struct LookColors {
    QRgb light;
    QRgb dark;

    QRgb in(Look look) const { return look == Look::light ? light : dark; }
};

struct RoleColors {
    QPalette::ColorRole role;
    LookColors colors;
};

// The base, in the order of SystemColor.
constexpr QRgb systemColors[] = {
    qRgb(255, 59, 48),   // red
    qRgb(255, 149, 0),   // orange
    qRgb(255, 204, 0),   // yellow
    qRgb(52, 199, 89),   // green
    qRgb(0, 122, 255),   // blue
    qRgb(175, 82, 222),  // purple
    qRgb(255, 45, 85),   // pink
    qRgb(142, 142, 147), // graphite
    qRgb(255, 255, 255), // white
};
static_assert(std::size(systemColors) == static_cast<std::size_t>(SystemColor::white) + 1);

// clang-format off
constexpr RoleColors lookRoles[] = {
    // role                        light     dark
    {QPalette::Window,          {0xececec, 0x2b2b2d}},
    {QPalette::WindowText,      {0x1d1d1f, 0xececee}},
    {QPalette::Base,            {0xffffff, 0x1e1e20}},
    {QPalette::AlternateBase,   {0xf5f5f5, 0x333336}},
    {QPalette::ToolTipBase,     {0xffffff, 0x2b2b2d}},
    {QPalette::ToolTipText,     {0x1d1d1f, 0xececee}},
    {QPalette::PlaceholderText, {0x86868b, 0x8e8e93}},
    {QPalette::Text,            {0x1d1d1f, 0xececee}},
    {QPalette::Button,          {0xf6f6f6, 0x3a3a3d}},
    {QPalette::ButtonText,      {0x1d1d1f, 0xececee}},
    {QPalette::BrightText,      {0xffffff, 0xffffff}},
    {QPalette::Light,           {0xffffff, 0x4a4a4e}},
    {QPalette::Midlight,        {0xe3e3e3, 0x404044}},
    {QPalette::Mid,             {0xb8b8b8, 0x303033}},
    {QPalette::Dark,            {0xa0a0a0, 0x18181a}},
    {QPalette::Shadow,          {0x606060, 0x000000}},
    {QPalette::Highlight,       {0x2f7cf6, 0x2f7cf6}},
    {QPalette::HighlightedText, {0xffffff, 0xffffff}},
    {QPalette::Link,            {0x0a64d8, 0x5aa5ff}},
    {QPalette::LinkVisited,     {0x6e3fc8, 0xa88bf0}},
};

// A check box's box: its fill (base) and what its edge is drawn from (window).
constexpr RoleColors checkBoxRoles[] = {
    // role                        light     dark
    {QPalette::Base,            {0xffffff, 0x3a3a3d}},
    {QPalette::Window,          {0xececec, 0x9a9a9e}},
};
// clang-format on

// The window, view and button texts of a disabled control.
constexpr LookColors disabledText{0x9a9a9e, 0x7a7a80};

} // namespace

QRgb systemRgb(SystemColor name)
{
    return systemColors[static_cast<std::size_t>(name)];
}

QPalette palette(Look look)
{
    QPalette p;
    for (const RoleColors& row : lookRoles)
        p.setColor(row.role, QColor(row.colors.in(look)));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(disabledText.in(look)));
    return p;
}

QPalette checkBoxPalette(Look look)
{
    QPalette p = palette(look);
    for (const RoleColors& row : checkBoxRoles)
        p.setColor(row.role, QColor(row.colors.in(look)));
    return p;
}

} // namespace Theme
