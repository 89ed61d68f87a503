#pragma once

#include "Model/SettingEnums.h"
#include "Model/Tile.h"
#include "Views/Shared/Theme.h"

#include <QColor>
#include <QPalette>

class QWidget;

// The colours the views draw with, in one place: the named system colours of the theme (Theme.h holds every fixed
// colour), what a tile tint and a tab highlight setting stand for, the emphasis levels of text and symbols, which
// follow the palette in use, and how far the views fade a colour.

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

// `colour` shaded with black at `level` (a level of Emphasis): as dark as that much black over it, its opacity kept.
QColor shadedColor(const QColor& colour, qreal level);

// Shows `widget`'s text in the secondary colour: a role, not a fixed colour, so it follows a change of palette.
void useSecondaryText(QWidget* widget);

// The opacities the views fade a colour to (of the palette's window text where nothing else is said), by what the
// faded colour draws. Levels that look alike keep names of their own where their values differ.
namespace Emphasis {

// Hairline edges: a panel's sheet, the transfer popover, a tile's outline, the shelf's duplicate note.
inline constexpr qreal panelEdge = 0.16;
inline constexpr qreal popoverEdge = 0.18;
inline constexpr qreal tileEdge = 0.25;
inline constexpr qreal noteEdge = 0.3;

// A symbol button's ground under the pointer and while pressed, and a disabled button's symbol (of the symbol's own
// opacity).
inline constexpr qreal hover = 0.08;
inline constexpr qreal press = 0.16;
inline constexpr qreal disabledSymbol = 0.4;

// A tile under a drag or a press: the black shade over its ground; the white line that grows while a drag's hover
// delay runs.
inline constexpr qreal tileShade = 0.2;
inline constexpr qreal hoverLine = 0.2;

// The earlier generation's directory rows: the black shade under the pointer and while pressed.
inline constexpr qreal earlierRowHover = 0.2;
inline constexpr qreal earlierRowPress = 0.1;

// The grid's drop cells in layout mode: the cell under the drag and the others.
inline constexpr qreal dropCellLit = 0.26;
inline constexpr qreal dropCellUnlit = 0.05;

// Window colour grounds: the translucent sheet of the panels (and of the edge tabs that take the panels' background),
// and the layout-mode ground of a translucent panel.
inline constexpr qreal translucentSheet = 0.86;
inline constexpr qreal layoutGround = 0.85;
// The roadmap's columns, on the view's base colour.
inline constexpr qreal columnGround = 0.5;

// Tints: a tile's fill, and a tint's swatch in the colour menu (the ring and the disc inside it).
inline constexpr qreal tintFill = 0.1;
inline constexpr qreal swatchRing = 0.5;
inline constexpr qreal swatchDisc = 0.75;

// A tile's flash at its height: its fill and its edge (of the tint), and the black shade that darkens the tint for
// the edge (the tint at 1/1.3 of its brightness).
inline constexpr qreal flashFill = 0.1;
inline constexpr qreal flashEdge = 0.8;
inline constexpr qreal flashEdgeShade = 0.3 / 1.3;

// A shelf's pile: the two files' icons fanned out behind the top one (of the icons' own opacity), the back one and
// the middle one.
inline constexpr qreal pileBack = 0.6;
inline constexpr qreal pileMiddle = 0.8;

// The ground under the drag handle's outline (of the primary text's own opacity).
inline constexpr qreal handleFill = 0.2;

} // namespace Emphasis
