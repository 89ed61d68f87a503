// A view that names its own colours and opacities: the check must refuse each of them.
#include <QColor>
#include <QPainter>

void paintOwnColours(QPainter& p, const QColor& tint)
{
    p.setBrush(QColor(0, 0, 0, 51));
    p.setPen(Qt::darkGray);
    p.setOpacity(0.6);
    p.setPen(tint.darker(130));
}
