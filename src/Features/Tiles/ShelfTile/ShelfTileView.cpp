/*
 * Paints a shelf's parked files as a small pile, starts the drag that takes them out and pops up
 * the note about duplicates. A change of files while visible, or the view being shown, runs
 * updateStack(), which refills the icon slots and the count and restarts the animations; these
 * write rotation and scale, and each write asks for a repaint. Painting, the press area, the
 * drag's hot spot and the note's place all rest on pileRect(). The shelf's duplicate flag reaches
 * updateWarning() through a queued connection, and hiding the note clears the flag.
 */
#include "Features/Tiles/ShelfTile/ShelfTileView.h"

#include "Features/Tiles/ShelfTile/ShelfDragOut.h"
#include "Features/Tiles/ShelfTile/ShelfPile.h"
#include "Model/Settings.h"
#include "Model/TileFrameState.h"
#include "Platform/Paths/UrlText.h"
#include "Views/Shared/FileIcons.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/Symbols.h"
#include "Views/Shared/Typography.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

namespace {
constexpr int stackSpacing = 6;
constexpr int countLineHeight = 12;
constexpr int countSymbolSide = 10;
constexpr int countSpacing = 2;
constexpr qreal fanAngle = 15.0;
constexpr qreal fanOffset = 4.0;
constexpr qreal arrivalScale = 1.2;
constexpr int fanMs = 800;
constexpr int settleMs = 300;
// The drag image leaves room around the pile for its tilted icons.
constexpr int dragImageMargin = 8;

constexpr int warningPadding = 8;
constexpr int warningSymbolSide = 14;
constexpr int warningSpacing = 2;
constexpr int warningTextWidth = 120;

QString iconPath(const QUrl& url)
{
    // A URL that is not a local file still yields a path to look up an icon by.
    return url.isLocalFile() ? localPath(url) : url.path();
}

const QString kWarningText = QStringLiteral("One or more items is already present in the shelf");

// Sizing and painting both use this rectangle, so the text wraps the same way in both. The height
// of 1000 is only room to wrap in; the result is at least as tall as the symbol.
QRect warningTextRect(const QFont& font)
{
    const QFontMetrics metrics(Typography::calloutFont(font));
    const QRect text =
        metrics.boundingRect(QRect(0, 0, warningTextWidth, 1000), Qt::AlignLeft | Qt::TextWordWrap, kWarningText);
    return {warningPadding + warningSymbolSide + warningSpacing, warningPadding, warningTextWidth,
            qMax(text.height(), warningSymbolSide)};
}
} // namespace

ShelfDuplicateWarning::ShelfDuplicateWarning(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ShelfDuplicateWarning"));
}

void ShelfDuplicateWarning::fitToText()
{
    const QRect text = warningTextRect(font());
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. The text starts at 8
    // + 14 + 2 = 24 and is 120 wide, so right() is 143 and the note is 152 wide.
    setFixedSize(text.right() + 1 + warningPadding, text.bottom() + 1 + warningPadding);
}

// Runs for a hide() from updateWarning() as well as for a popup closed by the user, so both end in
// dismissed().
void ShelfDuplicateWarning::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT dismissed();
}

void ShelfDuplicateWarning::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QColor text = palette().color(QPalette::WindowText);
    // A faint line of the text colour, so the note stands out from the panel in light and dark alike.
    QColor border = text;
    border.setAlphaF(Emphasis::noteEdge);
    p.setPen(border);
    // The half-pixel inset puts the one-pixel line on pixel centres; on the edge itself
    // antialiasing would smear it and half would be clipped.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.drawPixmap(QRect(warningPadding, warningPadding, warningSymbolSide, warningSymbolSide),
                 Symbols::pixmap(QStringLiteral("info.circle"), warningSymbolSide, text, devicePixelRatioF()));
    p.setFont(Typography::calloutFont(font()));
    p.setPen(text);
    p.drawText(warningTextRect(font()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kWarningText);
}

ShelfTileView::ShelfTileView(const Tile& tile, ShelfTilePtr shelfTile, const TileFrameState* frameState,
                             ShelfDragOut* dragOut, QWidget* parent)
    : QWidget(parent), m_tile(tile), m_shelfTile(std::move(shelfTile)), m_frameState(frameState), m_dragOut(dragOut)
{
    setObjectName(QStringLiteral("ShelfTileView"));
    // The pointer is used without a null check here, in dragging() and on a press, so the caller
    // must pass an object.
    m_dragOut->setParent(this);

    // The names "rotation" and "scale" must match the Q_PROPERTY declarations, through which the
    // animations reach the setters. Start values are set anew in updateStack().
    m_fanOut = new QPropertyAnimation(this, "rotation", this);
    m_fanOut->setDuration(fanMs);
    m_fanOut->setEasingCurve(QEasingCurve::InOutQuad);
    m_fanOut->setEndValue(fanAngle);
    m_settle = new QPropertyAnimation(this, "scale", this);
    m_settle->setDuration(settleMs);
    m_settle->setEasingCurve(QEasingCurve::InOutQuad);
    m_settle->setEndValue(1.0);

    m_warning = new ShelfDuplicateWarning(this);
    // Were the flag left raised, the next showEvent() would bring the dismissed note back.
    connect(m_warning, &ShelfDuplicateWarning::dismissed, this, [this] {
        if (m_shelfTile)
            m_shelfTile->setUrlsAddedTwice(false);
    });

    if (m_shelfTile) {
        connect(m_shelfTile.get(), &ShelfTile::stashedFilesChanged, this, [this] {
            // A hidden view skips the icon lookups, as showEvent() rebuilds the pile anyway.
            if (isVisible())
                updateStack();
        });
        // Queued: the flag is raised from inside a drop, which should end before a popup takes the pointer.
        connect(m_shelfTile.get(), &ShelfTile::urlsAddedTwiceChanged, this, &ShelfTileView::updateWarning,
                Qt::QueuedConnection);
    }
    if (m_frameState)
        connect(m_frameState, &TileFrameState::layoutModeChanged, this, qOverload<>(&QWidget::update));
}

ShelfTileView::~ShelfTileView()
{
    // The warning goes with the view; that is no dismissal by the user.
    disconnect(m_warning, &ShelfDuplicateWarning::dismissed, this, nullptr);
}

void ShelfTileView::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

void ShelfTileView::setScale(qreal factor)
{
    m_scale = factor;
    update();
}

int ShelfTileView::iconSide() const
{
    return shelfIconSide(m_tile.size);
}

bool ShelfTileView::showsCountLine() const
{
    return shelfShowsCountLine(m_tile.size, m_fileCount);
}

bool ShelfTileView::layoutMode() const
{
    // Without a frame state, or once it is destroyed, the view counts as out of layout mode.
    return m_frameState && m_frameState->layoutMode();
}

bool ShelfTileView::dragging() const
{
    return m_dragOut->dragging();
}

// Centres the pile and its count line as one block. With a side of 32 in an 80 by 80 view, the
// line makes the total 32 + 6 + 12 = 50 and the pile's top 15; without it the top is 24. The
// result therefore depends on m_fileCount.
QRect ShelfTileView::pileRect() const
{
    const int side = iconSide();
    const int total = side + (showsCountLine() ? stackSpacing + countLineHeight : 0);
    return {(width() - side) / 2, (height() - total) / 2, side, side};
}

QRect ShelfTileView::dragSourceRect() const
{
    // An empty rectangle contains no point, so a press in layout mode is never taken for a drag.
    return layoutMode() ? QRect() : pileRect();
}

void ShelfTileView::updateStack()
{
    const ShelfPile pile = ShelfPile::of(m_shelfTile ? m_shelfTile->stashedFiles() : QList<QUrl>());
    for (int slot = 0; slot < 3; ++slot)
        m_images[slot] = slot < pile.newest.size() ? workspaceIcon(iconPath(pile.newest.at(slot))) : QIcon();
    // start() does nothing on a running animation, so a second arrival would not fan out anew
    // without these stops. In the empty case a running animation would also overwrite the resting
    // values set below.
    m_fanOut->stop();
    m_settle->stop();
    m_fileCount = pile.fileCount;
    if (pile.newest.isEmpty()) {
        // Nothing in the pile turns or grows: it is at rest at once, and no frame is drawn for the fan-out.
        m_scale = 1.0;
        // The same pose the two animations end in.
        m_rotation = fanAngle;
        update();
        return;
    }
    m_scale = arrivalScale;
    m_rotation = 0.0;
    m_fanOut->setStartValue(0.0);
    m_settle->setStartValue(arrivalScale);
    // The front icon settles from 1.2 to 1.0 within 300 ms, while the two behind go on turning to
    // 15 degrees until 800 ms.
    m_fanOut->start();
    m_settle->start();
    update();
}

void ShelfTileView::updateWarning()
{
    if (!m_shelfTile || !m_shelfTile->urlsAddedTwice()) {
        m_warning->hide();
        return;
    }
    // While the view is hidden the flag stays raised, and showEvent() asks again.
    if (!isVisible() || m_warning->isVisible())
        return;
    m_warning->fitToText();
    const QRect pile = pileRect();
    const QPoint below = mapToGlobal(QPoint(pile.center().x() - m_warning->width() / 2, pile.bottom() + 4));
    QRect placed(below, m_warning->size());
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Above the pile when there is no room below it, and never past the screen's sides.
        if (placed.bottom() > area.bottom())
            placed.moveBottom(mapToGlobal(pile.topLeft()).y() - 4);
        // On a screen from 0 to 1919, a note 152 wide may start no further right than 1767. The
        // inner qMax keeps the upper bound from falling below the lower one when the screen is
        // narrower than the note, as qBound needs.
        placed.moveLeft(qBound(area.left(), placed.left(), qMax(area.left(), area.right() - placed.width())));
    }
    m_warning->move(placed.topLeft());
    m_warning->show();
}

void ShelfTileView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pile comes first: the note is placed by pileRect(), which needs the current file count.
    updateStack();
    updateWarning();
}

void ShelfTileView::paintPile(QPainter& p, const QRectF& pile) const
{
    const qreal side = pile.width();
    const QRectF centred(-side / 2, -side / 2, side, side);
    // The painter applies these steps to the icon in reverse: it is scaled and turned about its
    // own centre, then moved into place. Empty slots draw nothing.
    auto drawIcon = [&](const QIcon& icon, qreal angle, qreal dx, qreal opacity, qreal factor) {
        if (icon.isNull())
            return;
        p.save();
        p.translate(pile.center() + QPointF(dx, 0));
        p.rotate(angle);
        p.scale(factor, factor);
        p.setOpacity(opacity);
        icon.paint(&p, centred.toRect());
        p.restore();
    };
    // Painted from back to front. The oldest of the three leans clockwise and sits 4 to the right,
    // the middle one mirrors it, and only the front icon takes the scale.
    drawIcon(m_images[2], m_rotation, fanOffset, Emphasis::pileBack, 1.0);
    drawIcon(m_images[1], -m_rotation, -fanOffset, Emphasis::pileMiddle, 1.0);
    if (m_shelfTile && !m_shelfTile->stashedFiles().isEmpty()) {
        drawIcon(m_images[0], 0.0, 0.0, 1.0, m_scale);
    } else {
        const QColor faint = foregroundColor(ForegroundStyle::tertiary, palette());
        p.drawPixmap(pile.toRect(), Symbols::pixmap(QStringLiteral("tray.and.arrow.down"), qRound(side), faint,
                                                    p.device()->devicePixelRatioF()));
    }
}

QPixmap ShelfTileView::pileImage() const
{
    const int side = iconSide();
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: a side of 32 at ratio 2
    // gives (32 + 16) * 2 = 96 pixels, drawn on as 48.
    QPixmap image(QSize(side + 2 * dragImageMargin, side + 2 * dragImageMargin) * ratio);
    image.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paintPile(p, QRectF(dragImageMargin, dragImageMargin, side, side));
    return image;
}

void ShelfTileView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect pile = pileRect();
    paintPile(p, pile);
    if (!showsCountLine())
        return;

    const QFont font = Typography::footnoteFont(this->font());
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("%1 files").arg(m_fileCount);
    const int textWidth = metrics.horizontalAdvance(text);
    // On a narrow tile the count goes without its symbol rather than be cut.
    const int symbolWidth = countSymbolSide + countSpacing;
    // A text 40 wide needs 52 with its symbol. In a width of 80 both fit and start at 14; in a
    // width of 36 the symbol goes and the text is elided to 36.
    const bool withSymbol = symbolWidth + textWidth <= width();
    const int lineWidth = qMin(width(), (withSymbol ? symbolWidth : 0) + textWidth);
    const int left = (width() - lineWidth) / 2;
    const int top = pile.bottom() + 1 + stackSpacing;
    const QColor color = palette().color(QPalette::WindowText);
    if (withSymbol)
        p.drawPixmap(QRect(left, top + (countLineHeight - countSymbolSide) / 2, countSymbolSide, countSymbolSide),
                     Symbols::pixmap(QStringLiteral("number"), countSymbolSide, color, devicePixelRatioF()));
    p.setFont(font);
    p.setPen(color);
    const int textLeft = left + (withSymbol ? symbolWidth : 0);
    const QRect textRect(textLeft, top, left + lineWidth - textLeft, countLineHeight);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, textRect.width()));
}

void ShelfTileView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !dragSourceRect().contains(at)) {
        // An ignored press passes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    // Turns the press point into the image's coordinates, so the image starts out exactly over the
    // pile. A press at (30, 40) on a pile at (24, 15) gives (6, 25), and the margin makes it (14,
    // 33).
    const QPoint hotSpot = at - pileRect().topLeft() + QPoint(dragImageMargin, dragImageMargin);
    m_dragOut->start(this, pileImage(), hotSpot, Settings::defaultAction.read());
}
