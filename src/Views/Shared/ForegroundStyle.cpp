/*
 * Derives the fainter levels by replacing the alpha of the palette's window text, so the hue
 * follows the palette.
 */
#include "Views/Shared/ForegroundStyle.h"

QColor foregroundColor(ForegroundStyle style, const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    switch (style) {
    case ForegroundStyle::primary:
        break;
    case ForegroundStyle::secondary:
        color.setAlphaF(0.55f);
        break;
    case ForegroundStyle::tertiary:
        color.setAlphaF(0.28f);
        break;
    }
    return color;
}
