#pragma once

#include "Core/Interaction/FileDropDecisions.h"
#include "Views/Shared/FileDropView.h"

#include <QUrl>

#include <functional>

class AppState;
class QLabel;
class QPushButton;

// The drop target of the empty panel: tells when a drag enters and leaves, and on a drop hands over the folders the
// drag carries (local, absolute paths of existing folders, in the order of the dragged items). It accepts the drop
// only when at least one folder was in it. Widgets inside it that take no drops (a label, a button) let drags through
// to it, while their clicks stay theirs. While highlighted it shows a dashed rounded outline.
class DragHandlerView : public FileDropView, private FileDropDecisions {
    Q_OBJECT
public:
    DragHandlerView(std::function<void()> entered, std::function<void()> exited,
                    std::function<void(const QList<QUrl>&)> perform, QWidget* parent = nullptr);

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DragOperation dragEntered() override;
    DragOperation dragUpdated() override { return DragOperation::copy; }
    void dragExited() override;
    bool dropped(const QMimeData* mime) override;

    std::function<void()> m_entered;
    std::function<void()> m_exited;
    std::function<void(const QList<QUrl>&)> m_perform;
    bool m_highlighted = false;
};

// What the control panel shows while the set has no tile: an invitation to drag folders onto the panel, an "Add ..."
// button that lets the user choose one, and a drop area over both that turns each dropped folder into a 2 by 2 folder
// tile on the next free row.
class PanelViewEmpty : public QWidget {
    Q_OBJECT
public:
    explicit PanelViewEmpty(AppState* state, QWidget* parent = nullptr);

    static constexpr int viewWidth = 184;
    static constexpr int viewHeight = 176;

    bool hovered() const { return m_hovered; }
    QPushButton* addButton() const { return m_add; }
    QLabel* messageLabel() const { return m_message; }
    DragHandlerView* dropTarget() const { return m_drop; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    void addFolders(const QList<QUrl>& folders);

    AppState* m_state;
    DragHandlerView* m_drop;
    QLabel* m_message;
    QPushButton* m_add;
    bool m_hovered = false;
};
