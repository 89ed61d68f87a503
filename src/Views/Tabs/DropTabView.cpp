#include "Views/Tabs/DropTabView.h"

#include "Model/Settings.h"
#include "Views/Shared/ActivatingBackgroundView.h"
#include "Views/Shared/Palette.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

DropTabView::DropTabView(Area area, QWidget* parent) : QWidget(parent), m_area(area)
{
    setObjectName(QStringLiteral("DropTabView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    // The face follows the appearance settings as they change, not only when something else repaints it.
    connect(&sharedDefaults(), &DefaultsStore::changed, this, [this](const QString& key) {
        if (key == Settings::windowHighlightColor.name() || key == Settings::panelOpacity.name())
            update();
    });
}

void DropTabView::setOpaque(bool opaque)
{
    m_opaque = opaque;
    update();
}

QPainterPath DropTabView::shape(const QRectF& rect, Area area)
{
    const qreal r = std::min({cornerRadius, rect.width(), rect.height() / 2});
    const qreal d = 2 * r;
    QPainterPath path;
    if (area == Area::left) {
        // Square at the screen edge (left), round towards the middle (right).
        path.moveTo(rect.topLeft());
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
        path.lineTo(rect.bottomLeft());
    } else {
        path.moveTo(rect.topRight());
        path.lineTo(rect.bottomRight());
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    }
    path.closeSubpath();
    return path;
}

void DropTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    const SettingWindowHighlightColor highlight = Settings::windowHighlightColor.read();
    if (highlight != SettingWindowHighlightColor::none) {
        fill = tabHighlightColor(highlight);
    } else {
        // The panels' own background: solid, or the one translucent sheet for both translucent choices.
        fill = palette().color(QPalette::Window);
        if (Settings::panelOpacity.read() != SettingPanelOpacity::solid)
            fill.setAlphaF(Emphasis::translucentSheet);
    }
    if (m_opaque)
        fill.setAlpha(255);
    painter.fillPath(shape(QRectF(rect()), m_area), fill);
}

void DropTabView::dragEnterEvent(QDragEnterEvent* event)
{
    // The tab takes no drop: it only notes that another program's drag came onto it (the panel opened beside it
    // takes the drop). A drag of this program's own (a shelf's files) never opened the panel, and still does not.
    event->ignore();
    if (!event->source())
        Q_EMIT dragArrived();
}

void DropTabView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void DropTabView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = std::exchange(m_pressed, false) && event->button() == Qt::LeftButton
                        && rect().contains(event->position().toPoint());
    event->accept();
    if (tapped)
        Q_EMIT clicked();
}
