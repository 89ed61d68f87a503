#include "Views/Shared/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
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

// True with the pixmap cached under KEY; else false with a transparent one DEVICE pixels square to draw into.
bool cachedOrBlank(const QString& key, int device, QPixmap* result)
{
    if (QPixmapCache::find(key, result))
        return true;
    *result = QPixmap(device, device);
    result->fill(Qt::transparent);
    return false;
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
    if (cachedOrBlank(key, device, &result))
        return result;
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

QPixmap layeredPixmap(const QString& name, int side, const QList<QColor>& layerColors, qreal devicePixelRatio)
{
    const int device = qMax(1, qRound(side * devicePixelRatio));
    QString key = QStringLiteral("symbol-layers:%1:%2:%3").arg(name).arg(device).arg(devicePixelRatio);
    for (const QColor& color : layerColors)
        key += QLatin1Char(':') + QString::number(color.rgba());
    QPixmap result;
    if (cachedOrBlank(key, device, &result))
        return result;
    QSvgRenderer& drawing = renderer(name);
    if (drawing.isValid()) {
        const QRectF box = drawing.viewBoxF();
        const qreal scaleX = box.width() > 0 ? device / box.width() : 1;
        const qreal scaleY = box.height() > 0 ? device / box.height() : 1;
        QPainter composed(&result);
        for (qsizetype i = 0; i < layerColors.size(); ++i) {
            const QString id = QStringLiteral("layer%1").arg(i + 1);
            if (!drawing.elementExists(id))
                continue;
            // The element drawn where it lies in the whole symbol, not stretched over the pixmap.
            const QRectF bounds = drawing.transformForElement(id).mapRect(drawing.boundsOnElement(id));
            const QRectF target((bounds.x() - box.x()) * scaleX, (bounds.y() - box.y()) * scaleY,
                                bounds.width() * scaleX, bounds.height() * scaleY);
            QPixmap layer(device, device);
            layer.fill(Qt::transparent);
            QPainter painter(&layer);
            painter.setRenderHint(QPainter::Antialiasing);
            drawing.render(&painter, id, target);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(layer.rect(), layerColors.at(i));
            painter.end();
            composed.drawPixmap(0, 0, layer);
        }
    }
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

namespace {
// Draws a symbol when a menu or button asks for it, at the size asked, in the palette's colour of that moment. A
// menu of symbols costs nothing until it opens, and each size is rendered once (Symbols::pixmap keeps it).
class SymbolIconEngine final : public QIconEngine {
public:
    explicit SymbolIconEngine(QString name) : m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QSize side = actualSize(rect.size(), mode, state);
        const QRect target(
            QPoint(rect.x() + (rect.width() - side.width()) / 2, rect.y() + (rect.height() - side.height()) / 2), side);
        painter->drawPixmap(target, scaledPixmap(side, mode, state, scale));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMax(0, qMin(size.width(), size.height()));
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const int side = actualSize(size, mode, state).width();
        if (side <= 0)
            return {};
        const QPalette palette = QGuiApplication::palette();
        const QColor color =
            palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
        return Symbols::pixmap(m_name, side, color, scale);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("QuillmarshSymbol"); }
    QIconEngine* clone() const override { return new SymbolIconEngine(m_name); }

private:
    QString m_name;
};
} // namespace

QIcon icon(const QString& name)
{
    if (!exists(name))
        return {};
    return QIcon(new SymbolIconEngine(name));
}

} // namespace Symbols
