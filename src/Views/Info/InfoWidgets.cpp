/*
 * Builds the labels, links, scroll areas and headed layout that the information screens are put
 * together from, along with a tab widget addressed by tag. The helpers hold no state: they return
 * new widgets, owned by the parent given or, without one, by the caller. `headedScreen()` combines
 * several of them and returns empty tabs for the caller to fill. `TaggedTabs` keeps its tags in a
 * list parallel to the tab order.
 */
#include "Views/Info/InfoWidgets.h"

#include "Platform/MainBundle.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/ProductData.h"
#include "Views/Shared/Typography.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

namespace InfoWidgets {

QLabel* image(const QString& asset, const QSize& size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(asset);
    const QIcon icon(ProductData::assetPath(asset));
    // The pixmap is requested at the screen's density so that it stays sharp: at a ratio of 2, a
    // 60 by 60 image may use up to 120 by 120 device pixels. The label keeps its fixed size even
    // if the icon comes out smaller.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap = icon.pixmap(size, ratio);
    label->setPixmap(pixmap);
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* title(const QString& first, const QString& second, bool secondaryFirst, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("title"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    QLabel* a = text(first, box);
    QLabel* b = text(second, box);
    a->setObjectName(QStringLiteral("titleFirst"));
    b->setObjectName(QStringLiteral("titleSecond"));
    for (QLabel* part : {a, b})
        Typography::makeLargeTitle(part);
    useSecondaryText(secondaryFirst ? a : b);
    // Aligned on the baseline so that the two labels read as one line of text.
    h->addWidget(a, 0, Qt::AlignBaseline);
    h->addWidget(b, 0, Qt::AlignBaseline);
    return box;
}

QLabel* versionLine(QWidget* parent)
{
    // A free function has no `tr()`, so the translation context is named by hand.
    QLabel* label = text(QApplication::translate("InfoWidgets", "Version v%1")
                             .arg(bundleInfoValue(QStringLiteral("CFBundleShortVersionString"))),
                         parent);
    label->setObjectName(QStringLiteral("version"));
    useSecondaryText(label);
    return label;
}

QLabel* link(const QString& label, const QUrl& url, const UrlOpener& opener, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    // Both values go into a single `arg` call on purpose. An encoded URL may contain sequences
    // such as `%20`, which a second, chained `arg` could take for a place marker.
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                   .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), label.toHtmlEscaped()));
    // With this off, QLabel emits `linkActivated` instead of opening the address itself, so the
    // click goes through the opener.
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setToolTip(url.toString());
    const UrlOpener safe = linksOnly(opener);
    // The lambda holds its own copies, so the caller's `opener` need not outlive this call. It
    // opens the captured `url` and ignores the text in the signal. With the label as context, the
    // connection ends when the label is deleted.
    QObject::connect(l, &QLabel::linkActivated, l, [safe, url](const QString&) { safe(url); });
    return l;
}

QLabel* text(const QString& t, QWidget* parent)
{
    auto* label = new QLabel(t, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QScrollArea* scrollArea(QWidget* content, const QString& objectName, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    // The content follows the width of the viewport, which it needs to do because the horizontal
    // bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// `screen` must not have a layout yet, since this function installs one.
TaggedTabs* headedScreen(QWidget* screen, QWidget* title)
{
    auto* v = new QVBoxLayout(screen);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(8);
    v->addWidget(image(QStringLiteral("Logo"), QSize(80, 80), screen), 0, Qt::AlignHCenter);
    title->setParent(screen);
    v->addWidget(title, 0, Qt::AlignHCenter);
    v->addWidget(versionLine(screen), 0, Qt::AlignHCenter);
    v->addSpacing(16 - v->spacing());
    auto* tabs = new TaggedTabs(screen);
    v->addWidget(tabs, 1);
    return tabs;
}

} // namespace InfoWidgets

TaggedTabs::TaggedTabs(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("infoTabs"));
    setDocumentMode(false);
    tabBar()->setExpanding(false);
}

// The page and its tag are appended together, so the tag at position i belongs to tab i.
// Inserting, moving or removing tabs by the base class's methods would break that match.
void TaggedTabs::addTaggedTab(QWidget* page, const QString& label, int tag)
{
    addTab(page, label);
    m_tags.append(tag);
}

bool TaggedTabs::selectTag(int tag)
{
    // The first match wins, so a tag used twice reaches only the earlier tab. An unknown tag
    // leaves the current tab as it is.
    const int index = m_tags.indexOf(tag);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

int TaggedTabs::currentTag() const
{
    const int index = currentIndex();
    // With no tabs `currentIndex()` is -1, and the upper check covers a tab added without a tag.
    return index >= 0 && index < m_tags.size() ? m_tags.at(index) : -1;
}
