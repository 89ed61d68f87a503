#pragma once

#include <QFont>
#include <QStaticText>

class QWidget;

// Text styles of the settings and information screens, relative to the application font, and the fixed sizes the
// tiles draw their text in.
namespace Typography {

// The tiles' small text (titles, counts): 10 pixels.
QFont footnoteFont(QFont font);
// The tiles' notices: 12 pixels.
QFont calloutFont(QFont font);

// `text` as plain text laid out once in `font`, for a label drawn on every paint: drawn with the same font it is not
// shaped again.
QStaticText laidOutText(const QString& text, const QFont& font);

// A smaller font (11/13 of the body size).
void makeFootnote(QWidget* widget);
// The secondary text colour: the window text at reduced contrast, following the palette.
void makeSecondary(QWidget* widget);
// A semibold weight.
void makeSemibold(QWidget* widget);
// A font `pixelSize` device-independent pixels tall, of `weight` (QFont::Weight).
void setFont(QWidget* widget, int pixelSize, int weight);

} // namespace Typography
