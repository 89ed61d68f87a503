#pragma once

#include "Core/Interaction/FileDropDecisions.h"
#include "Views/Shared/FileDropView.h"

#include <QUrl>

#include <functional>

class AppState;
class QLabel;
class QPushButton;
class QVariantAnimation;

// The drop target of the empty panel: tells when a drag enters and leaves, and on a drop hands over the folders the
// drag carries (local, absolute paths of existing folders, in the order of the dragged items). It accepts the drop
// only when at least one folder was in it. Widgets inside it that take no drops (a label, a button) let drags through
// to it, while their clicks stay theirs. While highlighted it shows a filled, dashed rounded outline, which fades in
// and out when asked to.
class DragHandlerView : public FileDropView, private FileDropDecisions {
    Q_OBJECT
public:
    DragHandlerView(std::function<void()> entered, std::function<void()> exited,
                    std::function<void(const QList<QUrl>&)> perform, QWidget* parent = nullptr);

    bool highlighted() const { return m_highlighted; }
    // Shows or hides the outline, fading it with the panels' default animation when `animated`.
    void setHighlighted(bool on, bool animated);
    // How much of the outline shows now: 0 hidden, 1 fully shown.
    qreal outlineOpacity() const { return m_opacity; }
    QVariantAnimation* fade() const { return m_fade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DragOperation dragEntered(bool moveAllowed) override;
    DragOperation dragUpdated(bool) override { return DragOperation::copy; }
    void dragExited() override;
    bool dropped(const DragOffer& drag) override;

    std::function<void()> m_entered;
    std::function<void()> m_exited;
    std::function<void(const QList<QUrl>&)> m_perform;
    QVariantAnimation* m_fade;
    bool m_highlighted = false;
    qreal m_opacity = 0;
};

// What the control panel shows while the set has no tile: an invitation to drag folders onto the panel, an "Add ..."
// button that lets the user choose one, and a drop area over both that turns each dropped folder into a 2 by 2 folder
// tile on the next free row. The drop area is square, a little higher than the view, centred on it; what reaches past
// the view's top and bottom edges is cut off (a child widget takes no drags outside its parent).
class PanelViewEmpty : public QWidget {
    Q_OBJECT
public:
    explicit PanelViewEmpty(AppState* state, QWidget* parent = nullptr);

    static constexpr int viewWidth = 184;
    static constexpr int viewHeight = 176;
    static constexpr int dropAreaSide = 184;

    bool hovered() const { return m_hovered; }
    QPushButton* addButton() const { return m_add; }
    QLabel* messageLabel() const { return m_message; }
    DragHandlerView* dropTarget() const { return m_drop; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered, bool animated);
    void addFolders(const QList<QUrl>& folders);

    AppState* m_state;
    DragHandlerView* m_drop;
    QLabel* m_message;
    QPushButton* m_add;
    bool m_hovered = false;
};
