#include "Views/Settings/PreferencesView.h"

#include "Views/Shared/Symbols.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A tab widget as tall as its current tab (a plain one is as tall as its tallest), so the window fits each tab,
// with its tabs centred above the pages.
class CurrentTabWidget : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    QSize sizeHint() const override { return fit(QTabWidget::sizeHint(), &QWidget::sizeHint); }
    QSize minimumSizeHint() const override { return fit(QTabWidget::minimumSizeHint(), &QWidget::minimumSizeHint); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The tab widget places its bar at the leading edge whenever it lays itself out: put it back in the middle.
        if (watched == tabBar() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            centreTabBar();
        return QTabWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTabWidget::resizeEvent(event);
        tabBar()->removeEventFilter(this);
        tabBar()->installEventFilter(this);
        centreTabBar();
    }

private:
    void centreTabBar()
    {
        QTabBar* bar = tabBar();
        const QPoint centred((width() - bar->sizeHint().width()) / 2, bar->y());
        if (bar->pos() != centred || bar->size() != bar->sizeHint())
            bar->setGeometry(QRect(centred, bar->sizeHint()));
    }

    QSize fit(QSize whole, QSize (QWidget::*hint)() const) const
    {
        const QWidget* page = currentWidget();
        if (!page)
            return whole;
        const QSize own = (page->*hint)();
        return QSize(whole.width(), own.height() + tabBar()->sizeHint().height());
    }
};
} // namespace

PreferencesView::PreferencesView(DefaultsStore& store, SettingsGeneralView::Environment general,
                                 AppearanceView::Environment appearance, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreferencesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_tabs = new CurrentTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_general = new SettingsGeneralView(store, std::move(general));
    m_appearance = new AppearanceView(store, std::move(appearance));
    m_tabs->addTab(m_general, Symbols::icon(QStringLiteral("gear")), tr("General"));
    m_tabs->addTab(m_appearance, Symbols::icon(QStringLiteral("eye")), tr("Appearance"));
    layout->addWidget(m_tabs);
    setFixedWidth(windowWidth);
    // The window takes the height of the tab shown.
    const auto fitCurrentTab = [this] {
        m_tabs->updateGeometry();
        updateGeometry();
    };
    connect(m_tabs, &QTabWidget::currentChanged, this, fitCurrentTab);
    fitCurrentTab();
}
