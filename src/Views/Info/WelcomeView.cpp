#include "Views/Info/WelcomeView.h"

#include "Views/Info/InfoWidgets.h"
#include "Views/Info/UpdateInfoOtherProjects.h"

#include <QVBoxLayout>

WelcomeView::WelcomeView(UrlOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeView"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(8);
    v->addWidget(InfoWidgets::image(QStringLiteral("Logo"), QSize(80, 80), this), 0, Qt::AlignHCenter);
    v->addWidget(InfoWidgets::title(tr("Welcome to "), QStringLiteral("Quillmarsh"), true, this), 0,
                 Qt::AlignHCenter);
    v->addWidget(InfoWidgets::versionLine(this), 0, Qt::AlignHCenter);
    v->addSpacing(16 - v->spacing());
    m_tabs = new TaggedTabs(this);
    m_tabs->addTaggedTab(new UpdateInfoOtherProjects(std::move(opener)), tr("More apps"), 0);
    v->addWidget(m_tabs, 1);
}
