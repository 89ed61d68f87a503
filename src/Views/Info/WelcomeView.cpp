/*
 * Has InfoWidgets::headedScreen put the heading on this widget and gives the tabs it returns one
 * page, which takes over the opener.
 */
#include "Views/Info/WelcomeView.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Info/UpdateInfoOtherProjects.h"

WelcomeView::WelcomeView(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeView"));
    m_tabs = InfoWidgets::headedScreen(this, InfoWidgets::title(tr("Welcome to "), QStringLiteral("Quillmarsh"), true));
    m_tabs->addTaggedTab(new UpdateInfoOtherProjects(std::move(opener)), tr("More apps"), 0);
}
