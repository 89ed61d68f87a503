/*
 * Invites the user to add folders and turns dropped ones into tiles. DragHandlerView answers the
 * drag questions of its FileDropView base and passes them on through three callbacks;
 * PanelViewEmpty supplies these, keeps the hover state and asks the data model for tiles. The
 * highlight travels back down through setHighlighted(), which moves m_opacity, the value that
 * decides how strongly the outline is painted.
 */
#include "Views/Panel/PanelViewEmpty.h"

#include "Core/Interaction/DropPayload.h"
#include "Root/AppState.h"
#include "Views/Shared/DefaultAnimation.h"
#include "Views/Shared/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kTileSide = 2;
constexpr qreal kInset = 8;
constexpr qreal kRadius = 8;
} // namespace

// FileDropView receives the FileDropDecisions part of this object before that part is constructed,
// so its constructor may keep the pointer but must not call through it.
DragHandlerView::DragHandlerView(std::function<void()> entered, std::function<void()> exited,
                                 std::function<void(const QList<QUrl>&)> perform, QWidget* parent)
    : FileDropView(this, parent), m_entered(std::move(entered)), m_exited(std::move(exited)),
      m_perform(std::move(perform)), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("DragHandlerView"));
    m_fade->setDuration(DefaultAnimation::durationMs);
    m_fade->setEasingCurve(DefaultAnimation::curve());
    // The current opacity is copied out of the animation, so a fade that is stopped halfway leaves
    // its last value for the next one to start from.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toReal();
        update();
    });
}

void DragHandlerView::setHighlighted(bool on, bool animated)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    // A fade still running would overwrite the value set below. When a drag leaves while the
    // outline is at 0.4, the new fade runs from 0.4 to 0 and does not jump to 1 first.
    m_fade->stop();
    const qreal target = on ? 1 : 0;
    if (!animated) {
        m_opacity = target;
        update();
        return;
    }
    // From wherever a fade that was under way had got to.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(target);
    m_fade->start();
}

void DragHandlerView::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF area = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    QColor fill = foregroundColor(ForegroundStyle::primary, palette());
    // Multiplies the alpha the palette colour already has, so a translucent colour becomes fainter
    // still.
    fill.setAlphaF(fill.alphaF() * Emphasis::handleFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, kRadius, kRadius);
    QPen dashed(foregroundColor(ForegroundStyle::tertiary, palette()), 1);
    // Dash lengths count in pen widths; with a pen of 1 they are 5 pixels drawn and 5 left out.
    dashed.setDashPattern({5, 5});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// The argument is ignored: the answer is copy even if a move is allowed. The contents are not
// examined here either; dropped() picks out the folders.
DragOperation DragHandlerView::dragEntered(bool)
{
    if (m_entered)
        m_entered();
    return DragOperation::copy;
}

void DragHandlerView::dragExited()
{
    if (m_exited)
        m_exited();
}

bool DragHandlerView::dropped(const DragOffer& drag)
{
    const QList<QUrl> folders = localDirectoryUrls(drag);
    // Called with an empty list too, because addFolders() is also what ends the highlight after a
    // drop.
    if (m_perform)
        m_perform(folders);
    return !folders.isEmpty();
}

// The label and the button take m_drop as their parent, so it has to stay declared ahead of them
// in the class.
PanelViewEmpty::PanelViewEmpty(AppState* state, QWidget* parent)
    : QWidget(parent), m_state(state),
      m_drop(new DragHandlerView([this] { setHovered(true, true); }, [this] { setHovered(false, true); },
                                 [this](const QList<QUrl>& folders) { addFolders(folders); }, this)),
      m_message(new QLabel(tr("Looks empty. Drag your favorite folders here or click 'Add' to include them."), m_drop)),
      m_add(new QPushButton(tr("Add ..."), m_drop))
{
    setObjectName(QStringLiteral("PanelViewEmpty"));
    setFixedSize(viewWidth, viewHeight);
    m_message->setObjectName(QStringLiteral("PanelViewEmptyMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_add->setObjectName(QStringLiteral("PanelViewEmptyAdd"));
    m_add->setDefault(true);
    m_add->setMinimumHeight(28);
    m_add->setFocusPolicy(Qt::NoFocus);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The model is looked up at each click, since it can be absent or replaced during the life
        // of the view; without one the click does nothing.
        if (DataModel* model = m_state->dataModel())
            model->chooseFolder(kTileSide, kTileSide, [] {});
    });

    auto* column = new QVBoxLayout(m_drop);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(m_message);
    column->addSpacing(8);
    column->addWidget(m_add, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// At the fixed size of 184 by 176, x is 0 and y is (176 - 184) / 2 = -4, so the area reaches 4
// pixels past the top and 4 past the bottom.
void PanelViewEmpty::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centred on the view, reaching past its top and bottom edges alike.
    m_drop->setGeometry((width() - dropAreaSide) / 2, (height() - dropAreaSide) / 2, dropAreaSide, dropAreaSide);
}

void PanelViewEmpty::setHovered(bool hovered, bool animated)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_drop->setHighlighted(hovered, animated);
}

void PanelViewEmpty::addFolders(const QList<QUrl>& folders)
{
    // Resets m_hovered and the outline together and without a fade; otherwise the next drag would
    // be taken for one already inside.
    setHovered(false, false);
    for (const QUrl& folder : folders) {
        if (DataModel* model = m_state->dataModel())
            model->addFolderTile(folder, kTileSide, kTileSide, 0, 0, true);
    }
}
