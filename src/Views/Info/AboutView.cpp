/*
 * Fills one centred column from the shared `ProductData` record, in the order in which it reads on
 * screen. The work is done once in the constructor, and only the tabs are kept for later use. The
 * one `UrlOpener` passed in is handed to the two tab pages that take it and to the contact links,
 * so the caller decides how their addresses are opened.
 */
#include "Views/Info/AboutView.h"

#include "Views/Info/AcknowledgementsView.h"
#include "Views/Info/InfoWidgets.h"
#include "Views/Info/RoadmapView.h"
#include "Views/Info/UpdateInfoOtherProjects.h"
#include "Views/Info/UpdateInfoWhatsNewView.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/ProductData.h"
#include "Views/Shared/Typography.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

AboutView::AboutView(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutView"));
    const ProductData& product = ProductData::shared();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(8);

    v->addWidget(InfoWidgets::image(QStringLiteral("Logo"), QSize(60, 60), this), 0, Qt::AlignHCenter);
    QLabel* name = InfoWidgets::text(QStringLiteral("Quillmarsh"), this);
    name->setObjectName(QStringLiteral("productName"));
    Typography::makeLargeTitle(name);
    v->addWidget(name, 0, Qt::AlignHCenter);
    v->addWidget(InfoWidgets::versionLine(this), 0, Qt::AlignHCenter);

    // The layout adds its own 8 px between neighbours, so the spacer supplies only the rest: 14 -
    // 8 = 6, for a gap of 14. The later `addSpacing` calls work the same way, with 16 - 8 = 8
    // above the tabs.
    v->addSpacing(14 - v->spacing());
    QLabel* brought = InfoWidgets::text(tr("Quillmarsh has been brought to you by"), this);
    Typography::makeSemibold(brought);
    v->addWidget(brought, 0, Qt::AlignHCenter);

    auto* credits = new QWidget(this);
    credits->setObjectName(QStringLiteral("credits"));
    auto* grid = new QGridLayout(credits);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(0);
    int row = 0;
    // Names are set flush right and roles flush left, so each pair meets at the 14 px gutter
    // whatever its length. An empty credits list leaves an empty grid.
    for (const ProductData::Credit& credit : product.credits) {
        QLabel* who = InfoWidgets::text(credit.name, credits);
        QLabel* what = InfoWidgets::text(credit.role, credits);
        for (QLabel* l : {who, what})
            Typography::makeFootnote(l);
        grid->addWidget(who, row, 0, Qt::AlignRight);
        grid->addWidget(what, row, 1, Qt::AlignLeft);
        ++row;
    }
    v->addWidget(credits, 0, Qt::AlignHCenter);
    v->addStretch(0);

    v->addSpacing(16 - v->spacing());
    m_tabs = new TaggedTabs(this);
    // The pages are made without a parent, and adding them to the tab widget gives them one.
    m_tabs->addTaggedTab(new UpdateInfoWhatsNewView, tr("What's new"), 1);
    m_tabs->addTaggedTab(new RoadmapView, tr("Roadmap"), 2);
    m_tabs->addTaggedTab(new UpdateInfoOtherProjects(opener), tr("More apps"), 3);
    m_tabs->addTaggedTab(new AcknowledgementsView(opener), tr("Acknowledgements"), 4);
    // Has to follow the adding, because the tag is looked up among the tabs present; tag 1 sits at
    // index 0.
    m_tabs->selectTag(1);
    // The only item in the column with a stretch factor above zero, so spare height goes to the
    // tabs.
    v->addWidget(m_tabs, 1);

    v->addSpacing(14 - v->spacing());
    QLabel* reach = InfoWidgets::text(tr("Reach out..."), this);
    Typography::makeSemibold(reach);
    v->addWidget(reach, 0, Qt::AlignHCenter);
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    links->addStretch(1);
    // The address itself is the visible text, while the target is the separate mail URL built by
    // the product data.
    QLabel* mail = InfoWidgets::link(product.supportEmail, product.supportMailUrl(), opener, this);
    mail->setObjectName(QStringLiteral("mailLink"));
    QLabel* social =
        InfoWidgets::link(QStringLiteral("@") + product.socialHandle, QUrl(product.socialProfile), opener, this);
    social->setObjectName(QStringLiteral("socialLink"));
    QLabel* site = InfoWidgets::link(product.productSiteLabel(), product.productSiteUrl(), opener, this);
    site->setObjectName(QStringLiteral("siteLink"));
    links->addWidget(mail);
    links->addWidget(social);
    links->addWidget(site);
    links->addStretch(1);
    v->addLayout(links);

    v->addSpacing(14 - v->spacing());
    QLabel* copyright = InfoWidgets::text(product.copyright, this);
    copyright->setObjectName(QStringLiteral("copyright"));
    Typography::makeFootnote(copyright);
    useSecondaryText(copyright);
    v->addWidget(copyright, 0, Qt::AlignHCenter);
}
