#include "Views/Shared/Palette.h"

#include <QPalette>

#include <gtest/gtest.h>

TEST(Palette, TileTintsAndTabHighlightsAreTheNamedColours)
{
    const std::pair<TileColor, SystemColor> tints[] = {
        {TileColor::red, SystemColor::red},       {TileColor::orange, SystemColor::orange},
        {TileColor::yellow, SystemColor::yellow}, {TileColor::green, SystemColor::green},
        {TileColor::blue, SystemColor::blue},     {TileColor::purple, SystemColor::purple}};
    for (const auto& [tint, named] : tints)
        EXPECT_EQ(tileTintColor(tint), systemColor(named)) << rawValue(tint).toStdString();
    EXPECT_FALSE(tileTintColor(TileColor::clear).isValid());

    EXPECT_EQ(tabHighlightColor(SettingWindowHighlightColor::none).alpha(), 0);
    const std::pair<SettingWindowHighlightColor, SystemColor> highlights[] = {
        {SettingWindowHighlightColor::white, SystemColor::white},
        {SettingWindowHighlightColor::blue, SystemColor::blue},
        {SettingWindowHighlightColor::purple, SystemColor::purple},
        {SettingWindowHighlightColor::pink, SystemColor::pink},
        {SettingWindowHighlightColor::red, SystemColor::red},
        {SettingWindowHighlightColor::orange, SystemColor::orange},
        {SettingWindowHighlightColor::yellow, SystemColor::yellow},
        {SettingWindowHighlightColor::green, SystemColor::green},
        {SettingWindowHighlightColor::graphite, SystemColor::graphite}};
    for (const auto& [highlight, named] : highlights) {
        const QColor color = tabHighlightColor(highlight);
        EXPECT_EQ(color.rgb(), systemColor(named).rgb()) << settingLabel(highlight).toStdString();
        EXPECT_NEAR(color.alphaF(), 0.75, 0.01) << settingLabel(highlight).toStdString();
    }
}

TEST(Palette, TextLevelsFollowThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(10, 20, 30));
    palette.setColor(QPalette::PlaceholderText, QColor(100, 110, 120));
    EXPECT_EQ(foregroundColor(ForegroundStyle::primary, palette), QColor(10, 20, 30));
    EXPECT_EQ(foregroundColor(ForegroundStyle::secondary, palette), QColor(100, 110, 120));
    const QColor tertiary = foregroundColor(ForegroundStyle::tertiary, palette);
    EXPECT_EQ(tertiary.rgb(), QColor(100, 110, 120).rgb());
    EXPECT_NEAR(tertiary.alphaF(), 0.5, 0.01);
}
