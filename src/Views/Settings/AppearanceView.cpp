/*
 * Builds the Appearance tab and passes its changes on. Controls write to the settings store, and
 * the store's change signal then drives both the redrawing of the controls and the handlers set up
 * at the end of the constructor. Those handlers read the value again from the store and either
 * post a resize notification for the edge tabs or call a function of the environment for the look
 * and the panels. A change made elsewhere therefore takes the same path as one made here.
 */
#include "Views/Settings/AppearanceView.h"

#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "Views/Settings/SettingBinding.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Shared/ColorScheme.h"
#include "Views/Shared/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

HighlightSwatch::HighlightSwatch(SettingWindowHighlightColor color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    // The name is built from the label, so it changes whenever settingLabel() gives another text
    // for this colour.
    setObjectName(QStringLiteral("swatch_") + settingLabel(color));
    setToolTip(settingLabel(color));
    setFixedSize(14, 14);
    setCursor(Qt::PointingHandCursor);
}

void HighlightSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF outer(0, 0, 14, 14);
    if (m_color == SettingWindowHighlightColor::none) {
        // The primary text colour with a black disc on it: "no highlight" reads in light and dark alike.
        p.setBrush(palette().color(QPalette::WindowText));
        // The disc of 14 is covered by a black one of 12, which leaves a ring 1 pixel wide in the
        // text colour.
        p.drawEllipse(outer);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(1, 1, 12, 12));
        return;
    }
    p.setBrush(tabHighlightColor(m_color));
    p.drawEllipse(outer);
}

// Fills in just the look. The two panel functions stay empty, which applyPanelOpacity() allows
// for, so a caller that has panels must set them itself.
AppearanceView::Environment AppearanceView::defaultEnvironment()
{
    Environment env;
    env.applyAppearance = [](SettingCustomColorScheme scheme) { ColorScheme::apply(scheme); };
    return env;
}

// The rows appear in the order they are added. The store is kept by reference and must outlive the
// view, since the controls' handlers read and write it later.
AppearanceView::AppearanceView(DefaultsStore& store, Environment environment, QWidget* parent)
    : QWidget(parent), m_store(store), m_env(std::move(environment))
{
    using namespace SettingBinding;
    setObjectName(QStringLiteral("AppearanceView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    SettingsRows::addRow(
        layout, tr("Appearance:"),
        picker(store, Settings::appearance,
               {SettingCustomColorScheme::dark, SettingCustomColorScheme::light, SettingCustomColorScheme::system},
               QStringLiteral("appearance")),
        QStringLiteral("appearanceRow"));
    SettingsRows::addRow(layout, tr("Tab size:"),
                         picker(store, Settings::tabSize,
                                {SettingTabSize::small, SettingTabSize::medium, SettingTabSize::large},
                                QStringLiteral("tabSize")),
                         QStringLiteral("tabSizeRow"));
    SettingsRows::addRow(layout, tr("Tab width:"), widthSlider(), QStringLiteral("tabWidthRow"));
    SettingsRows::addRow(layout, tr("Tab highlight color:"), swatches(), QStringLiteral("highlightRow"));
    SettingsRows::addRow(layout, tr("Panel opacity:"),
                         picker(store, Settings::panelOpacity,
                                {SettingPanelOpacity::translucent, SettingPanelOpacity::solid},
                                QStringLiteral("panelOpacity")),
                         QStringLiteral("panelOpacityRow"));
    layout->addStretch(1);

    // Pushed to the running windows on each stored change, whatever made it; showing the tab pushes nothing.
    onChange(store, Settings::appearance.name(), this, [this] { applyAppearance(); });
    // Size and width are posted under the same notification; what differs is the type inside the
    // QVariant, SettingTabSize here and SettingTabWidth below. A receiver has to look at that type
    // to know which one changed.
    onChange(store, Settings::tabSize.name(), this, [this] {
        NotificationCenter::shared().post(Notifications::tabResize,
                                          QVariant::fromValue(Settings::tabSize.read(m_store)));
    });
    onChange(store, Settings::tabWidth.name(), this, [this] {
        NotificationCenter::shared().post(Notifications::tabResize,
                                          QVariant::fromValue(Settings::tabWidth.read(m_store)));
    });
    onChange(store, Settings::panelOpacity.name(), this, [this] { applyPanelOpacity(); });
}

// Builds the slider with its number beside it. The store sits between the two: moving the slider
// writes the width, and the number is updated by the refresh that follows the stored change.
QWidget* AppearanceView::widthSlider()
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(SettingsRows::indent, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setObjectName(QStringLiteral("tabWidth"));
    // The slider's positions are the raw values of SettingTabWidth, so this range has to match the
    // cases of that enum. Both steps are 1, so keys and clicks in the groove move by a single
    // case.
    slider->setRange(0, 13);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    auto* number = new QLabel(box);
    number->setObjectName(QStringLiteral("tabWidthValue"));
    number->setFixedWidth(20);
    number->setAlignment(Qt::AlignCenter);
    h->addWidget(slider, 1);
    h->addWidget(number);

    // Runs once at once, which gives the slider its first value. The blocker keeps setValue() from
    // reaching the handler below, so showing a default does not store it.
    SettingBinding::follow(m_store, Settings::tabWidth.name(), slider, [this, slider, number] {
        const int raw = rawValue(Settings::tabWidth.read(m_store));
        const QSignalBlocker block(slider);
        slider->setValue(raw);
        number->setText(QString::number(raw));
    });
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        // Turns the position back into a case and writes only a real change. While the user drags,
        // a slider reports each new position, so the width is stored during the drag and not just
        // at its end.
        const SettingTabWidth width = settingTabWidthFrom(value);
        if (width != Settings::tabWidth.read(m_store))
            Settings::tabWidth.write(width, m_store);
    });
    return box;
}

// Lays out one swatch for each case of the enum above a caption naming the stored colour. The
// swatches do not mark the chosen one; the caption alone tells it.
QWidget* AppearanceView::swatches()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(SettingsRows::indent, 2, 0, 0);
    v->setSpacing(4);
    auto* row = new QWidget(box);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    for (const SettingWindowHighlightColor c : allCases<SettingWindowHighlightColor>()) {
        auto* swatch = new HighlightSwatch(c, row);
        // The case is captured by value because the loop variable is gone by the time of the
        // click. A click on the colour already stored writes it again.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, c] { Settings::windowHighlightColor.write(c, m_store); });
        h->addWidget(swatch);
    }
    h->addStretch(1);
    v->addWidget(row);
    auto* caption = new QLabel(box);
    caption->setObjectName(QStringLiteral("highlightCaption"));
    caption->setTextFormat(Qt::PlainText);
    useSecondaryText(caption);
    v->addWidget(caption);
    // The caption is the context, so the refresh stops when the caption is destroyed and cannot
    // use a dead pointer.
    SettingBinding::follow(m_store, Settings::windowHighlightColor.name(), caption, [this, caption] {
        caption->setText(settingLabel(Settings::windowHighlightColor.read(m_store)));
    });
    return box;
}

void AppearanceView::applyAppearance()
{
    // Calling an empty std::function throws, so an environment without this function is skipped.
    if (m_env.applyAppearance)
        m_env.applyAppearance(Settings::appearance.read(m_store));
}

void AppearanceView::applyPanelOpacity()
{
    // Both panels get the same answer: solid gives true, and any other value gives false. Each
    // function is tested on its own, so one can be set without the other.
    const bool opaque = Settings::panelOpacity.read(m_store) == SettingPanelOpacity::solid;
    if (m_env.setControlPanelOpaque)
        m_env.setControlPanelOpaque(opaque);
    if (m_env.setActionPanelOpaque)
        m_env.setActionPanelOpaque(opaque);
}
