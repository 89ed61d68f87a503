/*
 * Turns the shared list of acknowledgements into one small widget per library and stacks them in a
 * scroll area. Each entry is built once from its record and also keeps its caption as a single
 * string, since on screen that caption is split over three labels. The opener passes from the list
 * view through each entry to its link.
 */
#include "Views/Info/AcknowledgementsView.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* label = InfoWidgets::text(text, parent);
    Typography::makeFootnote(label);
    useSecondaryText(label);
    return label;
}
} // namespace

AcknowledgementsEntryView::AcknowledgementsEntryView(const ProductData::Acknowledgement& entry, const UrlOpener& opener,
                                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("acknowledgement"));
    setProperty("lib", entry.lib);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 2);
    v->setSpacing(0);
    QLabel* lib = InfoWidgets::text(entry.lib, this);
    lib->setObjectName(QStringLiteral("lib"));
    v->addWidget(lib);

    auto* row = new QHBoxLayout;
    // With no spacing, the three labels below read as one line of text.
    row->setSpacing(0);
    const QString before = tr("Copyright @ %1 (").arg(entry.author);
    row->addWidget(caption(before, this));
    m_link = InfoWidgets::link(entry.link, QUrl(entry.link), opener, this);
    m_link->setObjectName(QStringLiteral("link"));
    Typography::makeFootnote(m_link);
    row->addWidget(m_link);
    row->addWidget(caption(QStringLiteral(")"), this));
    row->addStretch(1);
    v->addLayout(row);
    m_caption = before + entry.link + QStringLiteral(")");
}

QString AcknowledgementsEntryView::captionText() const
{
    return m_caption;
}

AcknowledgementsView::AcknowledgementsView(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AcknowledgementsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    // Made without a parent, because the scroll area takes ownership of it below.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(8, 0, 8, 0);
    list->setSpacing(4);
    for (const ProductData::Acknowledgement& a : ProductData::shared().acknowledgements) {
        auto* entry = new AcknowledgementsEntryView(a, opener, content);
        list->addWidget(entry);
        // Kept for lookup only: the entries are children of `content` and are deleted with it.
        m_entries.append(entry);
    }
    // Takes up spare height below the last entry, so a short list stays packed at the top.
    list->addStretch(1);
    QScrollArea* scroll = InfoWidgets::scrollArea(content, QStringLiteral("acknowledgementsScroll"), this);
    // The shared helper leaves the vertical bar at its default of showing when needed; this list
    // shows it at all times.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
}
