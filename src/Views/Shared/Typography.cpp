/*
 * Styles text by changing the size or weight on a copy of the font already in use, so its family
 * and other attributes carry over.
 */
#include "Views/Shared/Typography.h"

#include <QFont>
#include <QWidget>

namespace Typography {
namespace {

// A font `pixelSize` device-independent pixels tall, of `weight`.
void setFont(QWidget* widget, int pixelSize, QFont::Weight weight)
{
    QFont font = widget->font();
    // A pixel size replaces a point size the font may have had.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
}

} // namespace

QFont footnoteFont(QFont font)
{
    font.setPixelSize(10);
    return font;
}

QFont calloutFont(QFont font)
{
    font.setPixelSize(12);
    return font;
}

void makeFootnote(QWidget* widget)
{
    widget->setFont(footnoteFont(widget->font()));
}

void makeSemibold(QWidget* widget)
{
    QFont font = widget->font();
    font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

void makeLargeTitle(QWidget* widget)
{
    setFont(widget, 42, QFont::Medium);
}

void makeHeaderSymbol(QWidget* widget)
{
    setFont(widget, 32, QFont::Normal);
}

void makeHeadline(QWidget* widget)
{
    setFont(widget, 22, QFont::DemiBold);
}

QStaticText laidOutText(const QString& text, const QFont& font)
{
    QStaticText laidOut(text);
    // The default format guesses, and could read text with tags in it as rich text.
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    // Does the layout now for an untransformed painter; a scaled or rotated one makes Qt lay the
    // text out again.
    laidOut.prepare(QTransform(), font);
    return laidOut;
}

} // namespace Typography
