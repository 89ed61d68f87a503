#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

// The program's symbol set: small monochrome SVGs bundled as :/symbols/<name>.svg, keyed by the names the views use
// ("folder", "plus.circle", "1.square", ...). Drawn in one colour so they follow the palette. GUI thread only.
namespace Symbols {

// Whether a symbol of that name is bundled.
bool exists(const QString& name);

// The symbol drawn in `color` at `side` × `side` device-independent pixels for a screen of `devicePixelRatio`.
// A name that is not bundled gives a transparent pixmap of that size.
QPixmap pixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio = 1.0);

// A symbol drawn in layers, each in its own colour: the drawing's elements "layer1", "layer2", ... take the colours
// in that order (a layer the symbol lacks is skipped). For symbols whose parts are meant to be told apart, such as
// the ring and the disc of "inset.filled.circle".
QPixmap layeredPixmap(const QString& name, int side, const QList<QColor>& layerColors, qreal devicePixelRatio = 1.0);

// An icon of the symbol in the palette's text colour (normal) and its disabled colour (disabled), for menus and
// buttons, drawn at the size asked when it is first shown. A name that is not bundled gives a null icon.
QIcon icon(const QString& name);

} // namespace Symbols
