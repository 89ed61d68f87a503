/*
 * Lays out and paints a tile's icon and title. The static functions work out the geometry from the
 * tile's size in cells and the drawn bounds alone, and paintEvent() uses them in turn: background
 * hook, icon, then title. The elided, shaped title is kept between paints and made anew when its
 * text, font or width changes.
 */
#include "Features/Tiles/TileStandardView.h"

#include "Views/Shared/Typography.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int titleHeight = 14;
constexpr int stackSpacing = 4;
constexpr int rowTitleWidth = 42;
constexpr int rowSpacing = 2;
constexpr int rowPadding = 6;

} // namespace

TileStandardView::TileStandardView(const Tile& tile, const QIcon& image, const QString& title, QWidget* parent)
    : QWidget(parent), m_tile(tile), m_image(image), m_title(title)
{
    setObjectName(QStringLiteral("TileStandardView"));
    // Clicks, drags and context menu requests pass through to the widget behind.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TileStandardView::setImage(const QIcon& image)
{
    m_image = image;
    update();
}

void TileStandardView::setTitle(const QString& title)
{
    m_title = title;
    // No real width equals -1, so the next paint lays the new text out even if font and width are
    // unchanged.
    m_titleWidth = -1;
    update();
}

int TileStandardView::iconSide(const TileSize& size)
{
    switch (size.width) {
    case 4:
        return size.height == 2 ? 36 : size.height == 4 ? 64 : 32;
    case 2:
        return size.height == 1 ? 24 : size.height == 2 ? 36 : 32;
    case 1:
        return size.height == 1 ? 24 : 32;
    default:
        return 32;
    }
}

bool TileStandardView::showsTitle(const TileSize& size)
{
    // Of the one-cell-high tiles only a single cell goes without a title; a tile one cell wide and
    // two high has one.
    return size.height == 1 ? size.width >= 2 : size.height >= 2;
}

QRect TileStandardView::iconRect(const TileSize& size, const QRect& bounds)
{
    const int side = iconSide(size);
    if (size.height == 1) {
        // A row, padded 6 on both sides: the icon, then (two cells wide and more) a 42-point title.
        const int rowWidth = showsTitle(size) ? side + rowSpacing + rowTitleWidth : side;
        const int available = bounds.width() - 2 * rowPadding;
        // For a 2x1 tile 100 wide the row is 24 + 2 + 42 = 68 and 88 is available, so the icon
        // starts at 6 + 10 = 16. In a tile too narrow for the row, qMax keeps the left padding and
        // the row runs over on the right.
        const int left = bounds.left() + rowPadding + qMax(0, (available - rowWidth) / 2);
        return {left, bounds.top() + (bounds.height() - side) / 2, side, side};
    }
    const int stackHeight = showsTitle(size) ? side + stackSpacing + titleHeight : side;
    // Icon and title are centred as one block: for a 2x2 tile 100 high it is 36 + 4 + 14 = 54 high
    // and starts at 23.
    const int top = bounds.top() + (bounds.height() - stackHeight) / 2;
    return {bounds.left() + (bounds.width() - side) / 2, top, side, side};
}

QRect TileStandardView::titleRect(const TileSize& size, const QRect& bounds)
{
    if (!showsTitle(size))
        return {};
    const QRect icon = iconRect(size, bounds);
    // QRect::right() is the last column inside the icon, hence the + 1: an icon 24 wide at 16 ends
    // at 39 and the title starts at 42.
    if (size.height == 1)
        return {icon.right() + 1 + rowSpacing, bounds.top(), rowTitleWidth, bounds.height()};
    return {bounds.left() + 2, icon.bottom() + 1 + stackSpacing, bounds.width() - 4, titleHeight};
}

void TileStandardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect bounds = rect();
    paintUnder(p, bounds);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect icon = iconRect(m_tile.size, bounds);
    if (!m_image.isNull())
        m_image.paint(&p, icon, Qt::AlignCenter);
    const QRect title = titleRect(m_tile.size, bounds);
    if (title.isEmpty() || m_title.isEmpty())
        return;
    const QFont titleFont = Typography::footnoteFont(font());
    const QStaticText& text = laidOutTitle(titleFont, title.width());
    const QSizeF size = text.size();
    const qreal x = m_tile.size.height == 1 ? title.left() : title.left() + (title.width() - size.width()) / 2.0;
    p.setFont(titleFont);
    p.setPen(palette().color(QPalette::WindowText));
    // Rounding puts the text on whole coordinates; centring alone can give halves.
    p.drawStaticText(QPointF(qRound(x), qRound(title.top() + (title.height() - size.height()) / 2.0)), text);
}

void TileStandardView::paintUnder(QPainter&, const QRect&)
{
}

const QStaticText& TileStandardView::laidOutTitle(const QFont& font, int width)
{
    // The elision depends on both width and font, so a change of either discards the kept layout.
    if (width != m_titleWidth || font != m_titleFont) {
        m_titleWidth = width;
        m_titleFont = font;
        m_titleText = Typography::laidOutText(QFontMetrics(font).elidedText(m_title, Qt::ElideRight, width), font);
    }
    return m_titleText;
}
