#include "Views/Shared/ActivatingBackgroundView.h"

#include "Views/Shared/Palette.h"
#include "Views/Shared/RoundedCornersShape.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kResizeBand = 5;
} // namespace

ActivatingBackgroundView::ActivatingBackgroundView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivatingBackgroundView"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

void ActivatingBackgroundView::setOpaque(bool opaque)
{
    if (opaque == m_opaque)
        return;
    m_opaque = opaque;
    update();
}

void ActivatingBackgroundView::setCompositing(bool on)
{
    // Without a compositor the window's alpha shows nothing (clear pixels show black) and costs every show and paint
    // of the window: a window not made yet is made without it, and the mask cuts it to the sheet. Alpha can only be
    // chosen before the window exists.
    if (QWidget* top = window(); top != this && !top->testAttribute(Qt::WA_WState_Created))
        top->setAttribute(Qt::WA_TranslucentBackground, on);
    if (on == m_compositing)
        return;
    m_compositing = on;
    updateShape();
    update();
}

void ActivatingBackgroundView::fillWindow(QWidget* window)
{
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setSizeConstraint(QLayout::SetMinAndMaxSize);
    outer->addWidget(this);
    auto* inner = new QVBoxLayout(this);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

void ActivatingBackgroundView::fitWindow()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    layout()->activate();
    window->layout()->activate();
    window->resize(window->size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
}

Qt::Edges ActivatingBackgroundView::edgesAt(const QPoint& pos) const
{
    Qt::Edges edges;
    if (!m_resizable)
        return edges;
    if (pos.x() < kResizeBand)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kResizeBand)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeBand)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeBand)
        edges |= Qt::BottomEdge;
    return edges;
}

void ActivatingBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The sheet's pixels replace whatever the window held, corners included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, sheet());
}

const QPixmap& ActivatingBackgroundView::sheet()
{
    QColor fill = palette().color(QPalette::Window);
    if (paintsTranslucent())
        fill.setAlphaF(Emphasis::translucentSheet);
    // A hairline edge keeps the sheet apart from a background of the same colour.
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(Emphasis::panelEdge);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_sheet.size() == pixels && m_sheet.devicePixelRatio() == ratio && m_sheetFill == fill && m_sheetEdge == edge)
        return m_sheet;

    // Drawn at the screen's scale, so that a scaled screen shows a sharp edge, and kept until the size, the scale or
    // the colours change: a panel shown again blits it instead of filling an antialiased path.
    m_sheet = QPixmap(pixels);
    m_sheet.setDevicePixelRatio(ratio);
    m_sheet.fill(Qt::transparent);
    m_sheetFill = fill;
    m_sheetEdge = edge;
    QPainter painter(&m_sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(size())).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = RoundedCornersShape{cornerRadius, allRectCorners}.path(bounds);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(shape);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return m_sheet;
}

void ActivatingBackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void ActivatingBackgroundView::updateShape()
{
    QWidget* top = window();
    if (!top || top == this)
        return;
    if (m_compositing) {
        top->clearMask();
        return;
    }
    // Without a compositor the corners cannot be transparent: cut the window to the rounded sheet.
    const QPainterPath shape = RoundedCornersShape{cornerRadius, allRectCorners}.path(QRectF(rect()));
    top->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ActivatingBackgroundView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragged = false;
    m_pressed = true;
    m_movingByHand = false;
    m_pressGlobal = event->globalPosition().toPoint();
    m_windowAtPress = window()->pos();
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (edges && window()->windowHandle() && window()->windowHandle()->startSystemResize(edges)) {
        m_dragged = true;
        m_pressed = false;
    }
    event->accept();
}

void ActivatingBackgroundView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge)))
            setCursor(((edges & Qt::LeftEdge) == (edges & Qt::TopEdge) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor));
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (edges)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragged && moved.manhattanLength() >= QApplication::startDragDistance()) {
        m_dragged = true;
        if (!m_movable) {
            m_pressed = false;
            return;
        }
        // The window manager moves the window when it can; otherwise it follows the pointer from here.
        QWindow* handle = window()->windowHandle();
        m_movingByHand = !(handle && handle->startSystemMove());
        if (!m_movingByHand)
            m_pressed = false;
    }
    if (m_movingByHand)
        window()->move(m_windowAtPress + moved);
}

void ActivatingBackgroundView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool click = m_pressed && !m_dragged;
    m_pressed = false;
    m_movingByHand = false;
    if (click)
        Q_EMIT activated();
}
