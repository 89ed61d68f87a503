#include "Views/Shared/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace Symbols {
namespace {
QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}
} // namespace

bool exists(const QString& name)
{
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio)
{
    const int device = qMax(1, qRound(side * devicePixelRatio));
    QPixmap result(device, device);
    result.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (renderer.isValid()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Keep the shape's coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString& name)
{
    if (!exists(name))
        return {};
    const QPalette palette = QGuiApplication::palette();
    QIcon result;
    for (const int side : {16, 24, 32, 48}) {
        result.addPixmap(pixmap(name, side, palette.color(QPalette::Active, QPalette::WindowText)), QIcon::Normal);
        result.addPixmap(pixmap(name, side, palette.color(QPalette::Disabled, QPalette::WindowText)),
                         QIcon::Disabled);
    }
    return result;
}

} // namespace Symbols
