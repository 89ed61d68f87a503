/*
 * Paints a symbol button entirely by itself, without the style's tool button drawing. The setters
 * only store state and ask for a repaint; paintEvent() then works out the ground, colour and
 * pixmap from the current state. Colours are therefore never stale, provided that whatever affects
 * them triggers update().
 */
#include "Views/Shared/SymbolButton.h"

#include "Views/Shared/Palette.h"
#include "Views/Shared/Symbols.h"

#include <QEvent>
#include <QPainter>

SymbolButton::SymbolButton(const QString& symbolName, int side, QWidget* parent)
    : QToolButton(parent), m_symbolName(symbolName), m_side(side)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(symbolName);
    // Fixed once from m_side, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

void SymbolButton::setSymbolName(const QString& name)
{
    if (name == m_symbolName)
        return;
    m_symbolName = name;
    setAccessibleName(name);
    update();
}

void SymbolButton::setForegroundStyle(ForegroundStyle style)
{
    m_style = style;
    update();
}

void SymbolButton::setTint(std::optional<QColor> color)
{
    m_tint = color;
    update();
}

QColor SymbolButton::symbolColor() const
{
    // A tint wins over the style and ignores the palette.
    return m_tint ? *m_tint : foregroundColor(m_style, palette());
}

QSize SymbolButton::sizeHint() const
{
    // Leaves 2 pixels around the symbol on each side: a side of 16 gives a button of 20.
    return QSize(m_side + 4, m_side + 4);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button shows no hover ground; while pressed, the stronger press level replaces
    // the hover level.
    if (isDown() || (underMouse() && isEnabled())) {
        QColor hover = palette().color(QPalette::WindowText);
        hover.setAlphaF(isDown() ? Emphasis::press : Emphasis::hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    QColor color = symbolColor();
    // Scales the existing alpha, so a faint style stays fainter than primary when disabled too.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * static_cast<float>(Emphasis::disabledSymbol));
    // Rendered for the screen's pixel ratio to stay sharp, while the position below is in logical
    // pixels.
    const QPixmap symbol = Symbols::pixmap(m_symbolName, m_side, color, devicePixelRatioF());
    const QPointF at((width() - m_side) / 2.0, (height() - m_side) / 2.0);
    painter.drawPixmap(at, symbol);
}

void SymbolButton::changeEvent(QEvent* event)
{
    // The symbol's colour depends on both the palette and the enabled state, so either change
    // needs a repaint; the base class still gets the event.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
    QToolButton::changeEvent(event);
}
