/*
 * Turns tints, highlight settings and emphasis levels into concrete colours. Tints and highlights
 * both go through systemColor(), where the theme is read, while foregroundColor() reads the
 * caller's palette instead. Nothing is cached, so a caller that stores a foreground colour has to
 * ask again after a palette change.
 */
#include "Views/Shared/Palette.h"

#include <QWidget>

QColor systemColor(SystemColor name)
{
    return QColor(Theme::systemRgb(name));
}

QColor tileTintColor(TileColor tint)
{
    switch (tint) {
    case TileColor::red:
        return systemColor(SystemColor::red);
    case TileColor::orange:
        return systemColor(SystemColor::orange);
    case TileColor::yellow:
        return systemColor(SystemColor::yellow);
    case TileColor::green:
        return systemColor(SystemColor::green);
    case TileColor::blue:
        return systemColor(SystemColor::blue);
    case TileColor::purple:
        return systemColor(SystemColor::purple);
    case TileColor::clear:
        break;
    }
    // Callers can tell "no tint" by isValid(), which a transparent colour would not allow.
    return QColor();
}

QColor tabHighlightColor(SettingWindowHighlightColor highlight)
{
    QColor color;
    switch (highlight) {
    case SettingWindowHighlightColor::none:
        // Returns before the common alpha step below, which would otherwise turn this into black
        // at 0.75. Unlike a clear tint, the result is a valid colour.
        return QColor(0, 0, 0, 0);
    case SettingWindowHighlightColor::white:
        color = systemColor(SystemColor::white);
        break;
    case SettingWindowHighlightColor::blue:
        color = systemColor(SystemColor::blue);
        break;
    case SettingWindowHighlightColor::purple:
        color = systemColor(SystemColor::purple);
        break;
    case SettingWindowHighlightColor::pink:
        color = systemColor(SystemColor::pink);
        break;
    case SettingWindowHighlightColor::red:
        color = systemColor(SystemColor::red);
        break;
    case SettingWindowHighlightColor::orange:
        color = systemColor(SystemColor::orange);
        break;
    case SettingWindowHighlightColor::yellow:
        color = systemColor(SystemColor::yellow);
        break;
    case SettingWindowHighlightColor::green:
        color = systemColor(SystemColor::green);
        break;
    case SettingWindowHighlightColor::graphite:
        color = systemColor(SystemColor::graphite);
        break;
    }
    color.setAlphaF(0.75f);
    return color;
}

QColor foregroundColor(ForegroundStyle style, const QPalette& palette)
{
    switch (style) {
    case ForegroundStyle::primary:
        break;
    case ForegroundStyle::secondary:
        return palette.color(QPalette::PlaceholderText);
    case ForegroundStyle::tertiary: {
        QColor color = palette.color(QPalette::PlaceholderText);
        // Multiplied, not set, because the placeholder colour may be translucent already: an alpha
        // of 0.5 becomes 0.25.
        color.setAlphaF(color.alphaF() * 0.5f);
        return color;
    }
    }
    return palette.color(QPalette::WindowText);
}

QColor shadedColor(const QColor& colour, qreal level)
{
    // Black at `level` leaves 1 - level of each channel: at 0.2 a red of 0.5 becomes 0.4. Alpha is
    // copied separately, so a translucent colour does not turn more opaque.
    const float keep = static_cast<float>(1.0 - level);
    QColor shaded = QColor::fromRgbF(colour.redF() * keep, colour.greenF() * keep, colour.blueF() * keep);
    shaded.setAlphaF(colour.alphaF());
    return shaded;
}

void useSecondaryText(QWidget* widget)
{
    widget->setForegroundRole(QPalette::PlaceholderText);
}
