#include "Views/Settings/PreferencesView.h"

#include "Views/Shared/Symbols.h"

#include <QTabWidget>
#include <QVBoxLayout>

PreferencesView::PreferencesView(DefaultsStore& store, SettingsGeneralView::Environment general,
                                 AppearanceView::Environment appearance, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreferencesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget::tab-bar { alignment: center; }"));
    m_general = new SettingsGeneralView(store, std::move(general));
    m_appearance = new AppearanceView(store, std::move(appearance));
    m_tabs->addTab(m_general, Symbols::icon(QStringLiteral("gear")), tr("General"));
    m_tabs->addTab(m_appearance, Symbols::icon(QStringLiteral("eye")), tr("Appearance"));
    layout->addWidget(m_tabs);
    setFixedWidth(windowWidth);
    // The window takes the height of the tab on show.
    const auto fitCurrentTab = [this] {
        for (int i = 0; i < m_tabs->count(); ++i) {
            const auto policy = i == m_tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            m_tabs->widget(i)->setSizePolicy(policy, policy);
        }
        m_tabs->widget(m_tabs->currentIndex())->adjustSize();
        updateGeometry();
    };
    connect(m_tabs, &QTabWidget::currentChanged, this, fitCurrentTab);
    fitCurrentTab();
}
