#include "Views/Shared/Typography.h"

#include <QFont>
#include <QWidget>

namespace Typography {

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

void setFont(QWidget* widget, int pixelSize, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    widget->setFont(font);
}

QStaticText laidOutText(const QString& text, const QFont& font)
{
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    laidOut.prepare(QTransform(), font);
    return laidOut;
}

} // namespace Typography
