#include "Views/Shared/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace Symbols {
namespace {
QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

// Each symbol's drawing is read once; menus, toolbars and tiles ask for the same few symbols again and again.
QSvgRenderer& renderer(const QString& name)
{
    // Kept for the life of the process (never torn down after the application object is gone).
    static auto* parsed = new QHash<QString, QSvgRenderer*>();
    QSvgRenderer*& slot = (*parsed)[name];
    if (!slot)
        slot = new QSvgRenderer(resourcePath(name));
    return *slot;
}
} // namespace

bool exists(const QString& name)
{
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio)
{
    const int device = qMax(1, qRound(side * devicePixelRatio));
    const QString key =
        QStringLiteral("symbol:%1:%2:%3:%4").arg(name).arg(device).arg(color.rgba()).arg(devicePixelRatio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = QPixmap(device, device);
    result.fill(Qt::transparent);
    QSvgRenderer& drawing = renderer(name);
    if (drawing.isValid()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter);
        // Keep the shape's coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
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
