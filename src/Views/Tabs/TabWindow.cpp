#include "Views/Tabs/TabWindow.h"

#include "Model/Settings.h"
#include "Platform/GlobalInput.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Views/Tabs/DropTabView.h"
#include "Views/Tabs/TabGeometry.h"

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

TabWindow::TabWindow(Area area, ScreenFrame screenFrame, Opener opener, GlobalInputMonitor* input)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_area(area), m_screenFrame(std::move(screenFrame)), m_opener(std::move(opener)),
      m_width(TabGeometry::width(Settings::tabWidth.read())), m_height(TabGeometry::height(Settings::tabSize.read()))
{
    setObjectName(area == Area::left ? QStringLiteral("TabWindowLeft") : QStringLiteral("TabWindowRight"));
    setWindowTitle(QStringLiteral("Quillmarsh Tab"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without a compositor clear pixels show black: the tab is then opaque and shaped by a mask.
    const auto& hints = platform().windowHints;
    m_masked = hints && !hints->isCompositing();
    setAttribute(Qt::WA_TranslucentBackground, !m_masked);
    // Closed and shown again on every desktop switch: the controller keeps it for the life of the program.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_view = new DropTabView(area, this);
    connect(m_view, &DropTabView::clicked, this, &TabWindow::openActionPanel);
    // A drag that comes onto the tab opens the panel at once, also when it arrives and rests without the motion the
    // desktop-wide watch reads (an absolute pointer: a tablet, a remote desktop).
    connect(m_view, &DropTabView::dragArrived, this, [this] {
        if (m_position != SettingPosition::none)
            openActionPanel();
    });
    m_view->setOpaque(m_masked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The first placement, as a top tab.
    m_screen = m_screenFrame(m_area);
    setGeometry(TabGeometry::frame(m_screen, m_area, SettingPosition::top, m_width, m_height));

    m_tabResizeObserver = NotificationCenter::shared().observe(Notifications::tabResize, this,
                                                               [this](const QVariant& object) { tabResize(object); });
    if (input)
        m_leftMouseDraggedMonitor =
            connect(input, &GlobalInputMonitor::leftMouseDragged, this, &TabWindow::leftMouseDragged);
}

TabWindow::~TabWindow()
{
    disconnect(m_tabResizeObserver);
    disconnect(m_leftMouseDraggedMonitor);
}

void TabWindow::position(SettingPosition position)
{
    m_position = position;
    m_screen = m_screenFrame(m_area);
    const QRect frame = TabGeometry::frame(m_screen, m_area, position, m_width, m_height);
    setFixedSize(frame.size());
    setGeometry(frame);
}

void TabWindow::openActionPanel()
{
    if (m_opener)
        m_opener(QRectF(geometry()), m_area);
}

void TabWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (const auto& hints = platform().windowHints)
        hints->showOnAllDesktops(winId());
}

void TabWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_masked)
        setMask(QRegion(DropTabView::shape(QRectF(rect()), m_area).toFillPolygon().toPolygon()));
}

void TabWindow::tabResize(const QVariant& object)
{
    if (object.metaType() == QMetaType::fromType<SettingTabWidth>())
        m_width = TabGeometry::width(object.value<SettingTabWidth>());
    else if (object.metaType() == QMetaType::fromType<SettingTabSize>())
        m_height = TabGeometry::height(object.value<SettingTabSize>());
    else
        return;
    position(m_position);
}

void TabWindow::leftMouseDragged(const QPoint& globalPosition)
{
    if (m_position == SettingPosition::none)
        return;
    // A drag on another screen that shares the tab's edge: the tab goes there first.
    if (!m_screen.contains(globalPosition))
        position(m_position);
    // Edges count as inside: a pointer pushed against the screen edge is on the tab.
    const QRect frame = geometry();
    if (QRectF(frame).contains(QPointF(globalPosition)))
        openActionPanel();
}
