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
// A font `pixelSize` device-independent pixels tall, of `weight` (QFont::Weight).
void setFont(QWidget* widget, int pixelSize, int weight);

} // namespace Typography
