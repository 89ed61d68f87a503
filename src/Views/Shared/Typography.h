#pragma once

#include <QFont>
#include <QStaticText>

class QWidget;

// Text styles of the settings and information screens and the fixed sizes the tiles draw their text in; the colours
// of text are in Palette.h.
namespace Typography {

// The small text of tiles, captions and notes (titles, counts, help texts, the transfer row's details): 10 pixels.
QFont footnoteFont(QFont font);
// The tiles' notices: 12 pixels.
QFont calloutFont(QFont font);

// `text` as plain text laid out once in `font`, for a label drawn on every paint: drawn with the same font it is not
// shaped again.
QStaticText laidOutText(const QString& text, const QFont& font);

// The footnote font.
void makeFootnote(QWidget* widget);
// A semibold weight.
void makeSemibold(QWidget* widget);

// The named styles of titles and headlines, in device-independent pixels:
// the large title of an information screen (the product's name, a welcome): 42, medium;
void makeLargeTitle(QWidget* widget);
// the symbol or emoji that leads a window's header: 32, regular;
void makeHeaderSymbol(QWidget* widget);
// a window's headline (a thank-you): 22, semibold.
void makeHeadline(QWidget* widget);

} // namespace Typography
