#pragma once

#include "Model/SettingEnums.h"
#include "Model/Tile.h"

#include <QColor>
#include <QPalette>

class QWidget;

// The colours the views draw with, in one place: the named system colours (the desktop's light-appearance values,
// the only fixed colours of the program), what a tile tint and a tab highlight setting stand for, and the emphasis
// levels of text and symbols, which follow the palette in use.

enum class SystemColor { red, orange, yellow, green, blue, purple, pink, graphite, white };
QColor systemColor(SystemColor name);

// The colour a tile tint stands for, at full opacity: the one table for the tile, its flash and the colour menu's
// swatches. `clear` has none (an invalid colour).
QColor tileTintColor(TileColor tint);

// The colour of an edge tab's background: clear for none, the named colour at opacity 0.75 otherwise.
QColor tabHighlightColor(SettingWindowHighlightColor highlight);

// The three emphasis levels of a symbol or text: primary (the window text colour), secondary (the palette's
// placeholder text, the window text at reduced contrast) and tertiary (the secondary at half its opacity).
enum class ForegroundStyle { primary, secondary, tertiary };
QColor foregroundColor(ForegroundStyle style, const QPalette& palette);

// Shows `widget`'s text in the secondary colour: a role, not a fixed colour, so it follows a change of palette.
void useSecondaryText(QWidget* widget);
