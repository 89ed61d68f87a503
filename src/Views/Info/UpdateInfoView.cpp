/*
 * Has InfoWidgets::headedScreen put the heading on this widget, then fills the tabs it returns
 * with three pages and selects the first.
 */
#include "Views/Info/UpdateInfoView.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Info/RoadmapView.h"
#include "Views/Info/UpdateInfoOtherProjects.h"
#include "Views/Info/UpdateInfoWhatsNewView.h"

UpdateInfoView::UpdateInfoView(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateInfoView"));
    m_tabs = InfoWidgets::headedScreen(this, InfoWidgets::title(QStringLiteral("Quillmarsh"), tr(" updated"), false));
    m_tabs->addTaggedTab(new UpdateInfoWhatsNewView, tr("What's new"), 1);
    m_tabs->addTaggedTab(new RoadmapView, tr("Roadmap"), 2);
    // The opener is moved away here, so nothing after this line may use it.
    m_tabs->addTaggedTab(new UpdateInfoOtherProjects(std::move(opener)), tr("More apps"), 3);
    m_tabs->selectTag(1);
}
