#include "Views/Feedback/MoreMenuView.h"

#include "Model/ControlPanelState.h"
#include "Services/WindowRouter.h"
#include "Views/Shared/ProductData.h"
#include "Views/Shared/Symbols.h"
#include "Views/Shared/Typography.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

MoreMenuView::MoreMenuView(Environment environment, QWidget* parent)
    : QToolButton(parent), m_env(std::move(environment))
{
    setObjectName(QStringLiteral("MoreMenuView"));
    setText(tr("More"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setPopupMode(QToolButton::InstantPopup);
    setMaximumWidth(maximumWidthPx);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_env.openUrl = linksOnly(m_env.openUrl);
    buildMenu();
    if (m_env.state)
        connect(m_env.state, &ControlPanelState::showToolbarMenuChanged, this, &MoreMenuView::followFlag);
    followFlag();
}

void MoreMenuView::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("moreMenu"));
    const auto sub = [this](QMenu* menu, const QString& symbol, const QString& text, const QString& name) {
        if (!menu) {
            QAction* placeholder = m_menu->addAction(Symbols::icon(symbol), text);
            placeholder->setObjectName(name);
            placeholder->setEnabled(false);
            return placeholder;
        }
        menu->setTitle(text);
        menu->setIcon(Symbols::icon(symbol));
        QAction* action = m_menu->addMenu(menu);
        action->setObjectName(name);
        return action;
    };
    const auto item = [](QMenu* menu, const QString& symbol, const QString& text, const QString& name) {
        QAction* action = menu->addAction(Symbols::icon(symbol), text);
        action->setObjectName(name);
        return action;
    };

    sub(m_env.makeAddTileMenu ? m_env.makeAddTileMenu(m_menu) : nullptr, QStringLiteral("plus.app"), tr("Add"),
        QStringLiteral("add"));
    QAction* edit = item(m_menu, QStringLiteral("square.grid.2x2"), tr("Edit Layout"), QStringLiteral("editLayout"));
    edit->setShortcut(QKeySequence(Qt::Key_E));
    // The entries' keys work while the button or its menus have the keyboard focus: an arrow key moves it from the
    // button into the menu, and a focus on the button alone would leave the keys dead from then on.
    edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(edit, &QAction::triggered, this, [this] {
        if (m_env.enterLayoutMode)
            m_env.enterLayoutMode();
    });
    sub(m_env.makeTileClusterMenu ? m_env.makeTileClusterMenu(m_menu) : nullptr, QStringLiteral("rectangle.3.group"),
        tr("Collection"), QStringLiteral("collection"));
    m_menu->addSeparator();

    const ProductData& product = ProductData::shared();
    auto* goHere = new QMenu(tr("Go here to..."), m_menu);
    goHere->setObjectName(QStringLiteral("goHereMenu"));
    goHere->setIcon(Symbols::icon(QStringLiteral("exclamationmark.bubble")));
    m_menu->addMenu(goHere)->setObjectName(QStringLiteral("goHere"));
    const auto link = [this](QMenu* menu, const QString& symbol, const QString& text, const QString& name,
                             const QUrl& url) {
        QAction* action = menu->addAction(Symbols::icon(symbol), text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, url] { m_env.openUrl(url); });
    };
    link(goHere, QStringLiteral("shippingbox"), tr("... request a Feature"), QStringLiteral("requestFeature"),
         product.feedbackIssueUrl(featureQuery));
    link(goHere, QStringLiteral("ladybug"), tr("... report a Bug"), QStringLiteral("reportBug"),
         product.feedbackIssueUrl(bugQuery));
    link(goHere, QStringLiteral("mail"), tr("... send a mail to %1").arg(product.supportEmail),
         QStringLiteral("sendMail"), product.supportMailUrl());

    QAction* smile = item(m_menu, QStringLiteral("face.smiling"), tr("Send a smile"), QStringLiteral("sendASmile"));
    connect(smile, &QAction::triggered, this, [this] {
        if (m_env.openWindow)
            m_env.openWindow(WindowIds::sendASmile);
    });

    //: Hint to the user that the submenu contains links for more apps that they might like.
    auto* moreApps = new QMenu(tr("More Apps"), m_menu);
    moreApps->setObjectName(QStringLiteral("moreAppsMenu"));
    moreApps->setIcon(Symbols::icon(QStringLiteral("plus.square.dashed")));
    m_menu->addMenu(moreApps)->setObjectName(QStringLiteral("moreApps"));
    QAction* other =
        moreApps->addAction(QIcon(ProductData::assetPath(QStringLiteral("Crateleaf"))), product.otherAppName);
    other->setObjectName(QStringLiteral("otherApp"));
    const QUrl otherUrl = product.otherAppMenuUrl();
    connect(other, &QAction::triggered, this, [this, otherUrl] { m_env.openUrl(otherUrl); });
    m_menu->addSeparator();

    QAction* settings = item(m_menu, QStringLiteral("gear"), tr("Settings..."), QStringLiteral("settings"));
    settings->setShortcut(QKeySequence(Qt::Key_S));
    settings->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(settings, &QAction::triggered, this, [this] {
        if (m_env.openWindow)
            m_env.openWindow(WindowIds::settings);
    });
    // An entry run by its key (e, s) while the menu is open runs without the menu's own activation, which would
    // close it: the menu closes all the same.
    connect(m_menu, &QMenu::triggered, m_menu, &QMenu::close);
    setMenu(m_menu);
}

QSize MoreMenuView::minimumSizeHint() const
{
    // The label inside the frame with a little room: where the bar has no room for the arrow too (a panel one cell
    // wide), the label alone stays readable.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * (frame + labelPaddingPx),
                 QToolButton::sizeHint().height());
}

QSize MoreMenuView::sizeHint() const
{
    // The pull-down arrow stands beside the label, not on top of its last letter.
    return minimumSizeHint() + QSize(arrowRoomPx, 0);
}

void MoreMenuView::paintEvent(QPaintEvent*)
{
    // Drawn in three parts: the style's bevel, the label left of the arrow's room (laid out once, not on every
    // paint), and the style's arrow in that room. A style sheet would do the same at several times the cost.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    const QString text = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    QRect labelRect = rect().adjusted(frame, frame, -frame - (m_narrow ? 0 : arrowRoomPx), -frame);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        labelRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                            style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    if (m_label.text() != text || m_labelFont != font()) {
        m_labelFont = font();
        m_label = Typography::laidOutText(text, m_labelFont);
    }
    const QSizeF textSize = m_label.size();
    painter.setPen(option.palette.color(QPalette::ButtonText));
    painter.drawStaticText(QPointF(qRound(labelRect.left() + (labelRect.width() - textSize.width()) / 2.0),
                                   qRound(labelRect.top() + (labelRect.height() - textSize.height()) / 2.0)),
                           m_label);
    if (m_narrow)
        return;
    QStyleOption arrow = option;
    arrow.rect =
        QRect(width() - frame - arrowInsetPx - arrowSidePx, (height() - arrowSidePx) / 2, arrowSidePx, arrowSidePx);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}

void MoreMenuView::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    // Given less than label and arrow need, it shows the label alone.
    m_narrow = width() < sizeHint().width();
}

void MoreMenuView::followFlag()
{
    const bool shown = !m_env.state || m_env.state->showToolbarMenu();
    // A widget without a parent would become a window of its own when shown: it follows the flag once placed.
    if (!shown)
        hide();
    else if (parentWidget())
        show();
}

bool MoreMenuView::event(QEvent* e)
{
    const bool handled = QToolButton::event(e);
    if (e->type() == QEvent::ParentChange)
        followFlag();
    return handled;
}
