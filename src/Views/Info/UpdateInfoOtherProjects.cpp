/*
 * Lays out a single row with an icon, a link and a line of text, taking the other app's name and
 * address from the shared product data.
 */
#include "Views/Info/UpdateInfoOtherProjects.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Shared/ProductData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UpdateInfoOtherProjects::UpdateInfoOtherProjects(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateInfoOtherProjects"));
    const ProductData& product = ProductData::shared();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    auto* row = new QHBoxLayout;
    row->addWidget(InfoWidgets::image(QStringLiteral("Crateleaf"), QSize(32, 32), this));
    QLabel* link = InfoWidgets::link(product.otherAppName, product.otherAppProjectUrl(), opener, this);
    link->setObjectName(QStringLiteral("otherAppLink"));
    row->addWidget(link);
    row->addWidget(InfoWidgets::text(tr("Open source archive manager."), this));
    row->addStretch(1);
    v->addLayout(row);
    // This stretch takes the spare height and the one in the row takes the spare width, so the row
    // stays put as the tab grows.
    v->addStretch(1);
}
