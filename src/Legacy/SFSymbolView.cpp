/*
 * Fetches the pixmap on every paint, so a new text colour or screen scale shows at the next
 * repaint.
 */
#include "Legacy/SFSymbolView.h"

#include "Views/Shared/Symbols.h"

#include <QPainter>

SFSymbolView::SFSymbolView(QString symbolName, QWidget* parent) : QWidget(parent), m_symbolName(std::move(symbolName))
{
    setObjectName(QStringLiteral("SFSymbolView"));
    // Lets clicks through to whatever lies beneath the symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SFSymbolView::paintEvent(QPaintEvent*)
{
    constexpr int side = 12;
    QPainter painter(this);
    const QPixmap symbol =
        Symbols::pixmap(m_symbolName, side, palette().color(QPalette::WindowText), devicePixelRatioF());
    painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), symbol);
}
