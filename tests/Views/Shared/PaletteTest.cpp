/*
 * Ties the palette helpers to their sources: tile tints and tab highlights must match the system
 * colours, text levels must come from the QPalette passed in, and shading must darken a colour
 * without touching its opacity. Colour and opacity are compared separately where a helper sets
 * them independently.
 */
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
    // The clear tile has no tint, which shows as an invalid QColor, so isValid() tells it from a
    // real colour.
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
        // rgb() leaves the alpha out, so the colour is compared here and the three-quarter opacity
        // on its own below.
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
    // The tertiary level takes the placeholder colour at half opacity, so it follows a change of
    // that role too.
    const QColor tertiary = foregroundColor(ForegroundStyle::tertiary, palette);
    EXPECT_EQ(tertiary.rgb(), QColor(100, 110, 120).rgb());
    EXPECT_NEAR(tertiary.alphaF(), 0.5, 0.01);
}

// The flash's edge is the tint's secondary shade: as dark as the tint at 1/1.3 of its brightness, in every tint.
TEST(Palette, AShadedColourKeepsItsHueAndOpacity)
{
    for (const TileColor tint : {TileColor::red, TileColor::green, TileColor::blue, TileColor::yellow}) {
        QColor colour = tileTintColor(tint);
        // A partial opacity set beforehand shows that shading carries the alpha through instead of
        // resetting it.
        colour.setAlphaF(0.4f);
        const QColor shaded = shadedColor(colour, Emphasis::flashEdgeShade);
        // darker(130) divides the HSV brightness by 1.3, the ratio the edge shade has to match;
        // each channel may be off by 1 from rounding.
        const QColor darker = colour.darker(130);
        EXPECT_NEAR(shaded.red(), darker.red(), 1) << rawValue(tint).toStdString();
        EXPECT_NEAR(shaded.green(), darker.green(), 1) << rawValue(tint).toStdString();
        EXPECT_NEAR(shaded.blue(), darker.blue(), 1) << rawValue(tint).toStdString();
        EXPECT_NEAR(shaded.alphaF(), 0.4, 0.01) << rawValue(tint).toStdString();
    }
    // The ends of the range: 0 leaves the colour alone, 1 gives black.
    EXPECT_EQ(shadedColor(QColor(200, 100, 50), 0).rgb(), QColor(200, 100, 50).rgb());
    EXPECT_EQ(shadedColor(QColor(200, 100, 50), 1).rgb(), QColor(0, 0, 0).rgb());
}
