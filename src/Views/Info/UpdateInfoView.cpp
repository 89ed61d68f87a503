#include "Views/Info/UpdateInfoView.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Info/RoadmapView.h"
#include "Views/Info/UpdateInfoOtherProjects.h"
#include "Views/Info/UpdateInfoWhatsNewView.h"

#include <QVBoxLayout>

UpdateInfoView::UpdateInfoView(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateInfoView"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(8);
    v->addWidget(InfoWidgets::image(QStringLiteral("Logo"), QSize(80, 80), this), 0, Qt::AlignHCenter);
    v->addWidget(InfoWidgets::title(QStringLiteral("Quillmarsh"), tr(" updated"), false, this), 0,
                 Qt::AlignHCenter);
    v->addWidget(InfoWidgets::versionLine(this), 0, Qt::AlignHCenter);
    v->addSpacing(16 - v->spacing());
    m_tabs = new TaggedTabs(this);
    m_tabs->addTaggedTab(new UpdateInfoWhatsNewView, tr("What's new"), 1);
    m_tabs->addTaggedTab(new RoadmapView, tr("Roadmap"), 2);
    m_tabs->addTaggedTab(new UpdateInfoOtherProjects(std::move(opener)), tr("More apps"), 3);
    m_tabs->selectTag(1);
    v->addWidget(m_tabs, 1);
}
