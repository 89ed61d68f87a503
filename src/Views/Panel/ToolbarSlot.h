#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The place of the control panel's full toolbar below the tiles. Shown, it slides the toolbar in from its bottom edge
// while fading it in; hidden, it slides the toolbar out through that edge while fading it out, and only then gives up
// its room. The toolbar is cut off at the slot's edges while it moves.
class ToolbarSlot : public QWidget {
    Q_OBJECT
public:
    ToolbarSlot(QWidget* toolbar, int height, QWidget* parent = nullptr);

    QWidget* toolbar() const { return m_toolbar; }
    // Shows or hides the toolbar, with the transition when `animated`, else at once.
    void setShown(bool shown, bool animated);
    // Whether the slot takes room in the panel: while shown and while the toolbar is on its way out.
    bool occupiesRoom() const { return m_room; }
    // The transition under way, or the last one run.
    QParallelAnimationGroup* transition() const { return m_transition; }
    // How far the toolbar is faded in: 0 gone, 1 fully there.
    qreal toolbarOpacity() const;

Q_SIGNALS:
    // The slot took or gave up its room.
    void roomChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void settle();
    void setRoom(bool room);

    QWidget* m_toolbar;
    QGraphicsOpacityEffect* m_fade;
    QPropertyAnimation* m_slide;
    QPropertyAnimation* m_opacity;
    QParallelAnimationGroup* m_transition;
    bool m_shown = true;
    bool m_room = true;
};
