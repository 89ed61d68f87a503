/*
 * Draws a three-column board from lists written into the code. The functions in `Roadmap` produce
 * the entries, `RoadmapView` gives each list to a column, and each column makes one card per
 * entry. This happens once, in the constructors; afterwards the widgets only paint their rounded
 * grounds. Cards and columns keep pointers to their children for lookup, while Qt's parent links
 * own them.
 */
#include "Views/Info/RoadmapView.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/Symbols.h"
#include "Views/Shared/Typography.h"
#include "Views/Shared/WrappingLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Roadmap {
namespace {
// A named colour of the cards' pills.
QColor pill(SystemColor name, double opacity)
{
    // Replaces the colour's own alpha: an opacity of 0.5 lets half of the card's ground show
    // through.
    QColor c = systemColor(name);
    c.setAlphaF(opacity);
    return c;
}
} // namespace

QList<RoadmapEntry> plannedEntries()
{
    // The identifiers are made anew on each call, so those from two calls cannot be compared. The
    // missing colour here means that the card shows no pill, and "v2.8" is therefore not drawn.
    return {{QUuid::createUuid(),
             QStringLiteral("Native Online Storage support"),
             QStringLiteral("v2.8"),
             std::nullopt,
             {QStringLiteral("OneDrive"), QStringLiteral("Google Drive"), QStringLiteral("iCloud drive")}}};
}

QList<RoadmapEntry> inProgressEntries()
{
    return {{QUuid::createUuid(),
             QStringLiteral("Custom actions"),
             QStringLiteral("v3.0"),
             pill(SystemColor::yellow, 0.5),
             {QStringLiteral("bulk change file names"), QStringLiteral("run script for every file"),
              QStringLiteral("run analytics on files")}}};
}

QList<RoadmapEntry> doneEntries()
{
    // The cards appear in the order of this list, which runs from the highest version down. The
    // last entry has no bullet points, so its card is just the title row.
    return {
        {QUuid::createUuid(),
         QStringLiteral("Full Keyboard support"),
         QStringLiteral("v2.6"),
         pill(SystemColor::green, 0.5),
         {QStringLiteral("open / close"), QStringLiteral("paste files from clipboard to favorite")}},
        {QUuid::createUuid(),
         QStringLiteral("Favorite management #2"),
         QStringLiteral("v2.5"),
         pill(SystemColor::green, 0.5),
         {QStringLiteral("switch beteen sets of favorites")}},
        {QUuid::createUuid(),
         QStringLiteral("Favorite management #1"),
         QStringLiteral("v2.2"),
         pill(SystemColor::green, 0.5),
         {QStringLiteral("quick add/change favorites")}},
        {QUuid::createUuid(),
         QStringLiteral("Support for network drives"),
         QStringLiteral("v2.1"),
         pill(SystemColor::green, 0.7),
         {QStringLiteral("show disconnected external drives"), QStringLiteral("reconnect after disconnect")}},
        {QUuid::createUuid(),
         QStringLiteral("Show progress for file transfer"),
         QStringLiteral("v2.1"),
         pill(SystemColor::green, 0.7),
         {}},
    };
}
} // namespace Roadmap

namespace {
// A small label on a rounded coloured ground.
class Pill : public QLabel {
public:
    Pill(const QString& text, const QColor& color, QWidget* parent) : QLabel(text, parent), m_color(color)
    {
        setObjectName(QStringLiteral("pill"));
        setTextFormat(Qt::PlainText);
        Typography::makeFootnote(this);
        // These margins belong to the label's size, so the coloured ground reaches 6 px beyond the
        // text at the sides and 3 px above and below.
        setContentsMargins(6, 3, 6, 3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // Ended by hand, because the base class paints the text with a painter of its own on the
        // same widget.
        p.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

// Call this only from the paint event of `w`, as Qt does not allow painting on a widget at other
// times. The painter ends when the function returns.
void paintRounded(QWidget* w, const QColor& color, qreal radius)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(w->rect()), radius, radius);
}
} // namespace

RoadmapEntryView::RoadmapEntryView(const RoadmapEntry& entry, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("card"));
    setProperty("entryTitle", entry.text);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 6, 12, 6);
    v->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* title = new WrappingLabel(entry.text, this);
    title->setObjectName(QStringLiteral("cardTitle"));
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    // The colour decides whether there is a pill, not the text. A colour without a text gives a
    // pill with nothing written on it.
    if (entry.labelColor) {
        m_pill = new Pill(entry.labelText.value_or(QString()), *entry.labelColor, this);
        titleRow->addWidget(m_pill, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    v->addLayout(titleRow);
    // Each point becomes a wrapping line of its own, so long ones grow downwards in a narrow
    // column. An empty list adds nothing below the title.
    for (const QString& point : entry.bulletPoints) {
        auto* line = new WrappingLabel(tr("- %1").arg(point), this);
        line->setObjectName(QStringLiteral("detail"));
        Typography::makeFootnote(line);
        useSecondaryText(line);
        v->addWidget(line);
        m_details.append(line);
    }
}

void RoadmapEntryView::paintEvent(QPaintEvent*)
{
    // The palette is read at each paint, so a changed palette takes effect with the next repaint.
    paintRounded(this, palette().color(QPalette::Base), 8);
}

RoadmapColumnView::RoadmapColumnView(const QString& systemName, const QString& text, const QColor& color,
                                     const QList<RoadmapEntry>& entries, QWidget* parent)
    : QWidget(parent)
{
    // The name contains the heading as given, spaces included, as in "column_In Progress".
    // Changing a heading therefore changes the name by which the column is found.
    setObjectName(QStringLiteral("column_") + text);
    // An explicit minimum takes the place of the one worked out from the contents, so long titles
    // in one column do not stop the grid from narrowing it.
    setMinimumWidth(10);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("columnSymbol"));
    // Unlike the grounds, the symbol is rendered once, with the colour and pixel ratio in force at
    // this moment.
    symbol->setPixmap(Symbols::pixmap(systemName, 14, color, devicePixelRatioF()));
    header->addWidget(symbol);
    QLabel* title = InfoWidgets::text(text, this);
    title->setObjectName(QStringLiteral("columnTitle"));
    header->addWidget(title);
    header->addStretch(1);
    v->addLayout(header);
    auto* cards = new QVBoxLayout;
    cards->setContentsMargins(8, 0, 8, 0);
    for (const RoadmapEntry& entry : entries) {
        auto* card = new RoadmapEntryView(entry, this);
        cards->addWidget(card);
        m_cards.append(card);
    }
    v->addLayout(cards);
    // Pushes the cards to the top when a neighbouring column is taller.
    v->addStretch(1);
}

void RoadmapColumnView::paintEvent(QPaintEvent*)
{
    // Uses the same base colour as the cards but with its alpha replaced by
    // `Emphasis::columnGround`, and the cards paint theirs on top.
    QColor ground = palette().color(QPalette::Base);
    ground.setAlphaF(Emphasis::columnGround);
    paintRounded(this, ground, 8);
}

RoadmapView::RoadmapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RoadmapView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("roadmapContent"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(16, 16, 16, 16);
    // The order of the rows is the order of the columns from left to right, and each list is
    // fetched once, here.
    const struct {
        const char* symbol;
        QString title;
        QColor tint;
        QList<RoadmapEntry> entries;
    } columns[] = {
        {"circle", QStringLiteral("Planned"), systemColor(SystemColor::orange), Roadmap::plannedEntries()},
        {"circle.righthalf.filled", QStringLiteral("In Progress"), systemColor(SystemColor::purple),
         Roadmap::inProgressEntries()},
        {"checkmark.circle", QStringLiteral("Done"), systemColor(SystemColor::green), Roadmap::doneEntries()},
    };
    int c = 0;
    for (const auto& column : columns) {
        auto* view = new RoadmapColumnView(QString::fromLatin1(column.symbol), column.title, column.tint,
                                           column.entries, content);
        grid->addWidget(view, 0, c);
        // Equal stretch factors share the spare width evenly among the columns.
        grid->setColumnStretch(c, 1);
        m_columns.append(view);
        ++c;
    }
    // Row 1 holds no widget and takes the spare height, so row 0 is no taller than its tallest
    // column needs. The columns fill their cells, which makes them equally tall.
    grid->setRowStretch(1, 1);
    // `content` was made without a parent, and the scroll area takes ownership of it here.
    outer->addWidget(InfoWidgets::scrollArea(content, QStringLiteral("roadmapScroll"), this));
}
