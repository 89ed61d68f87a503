#pragma once

#include "Core/Interaction/FileDropDecisions.h"
#include "Features/SubfolderMenu/DirectoryMenuEnvironment.h"
#include "Views/Shared/FileDropView.h"

#include <functional>
#include <memory>

// One scroll arrow of a menu level (up or down): while the pointer or a drag rests on it, it scrolls one row at once
// and then one row every 0.06 seconds. It takes no drop: a drag of files over it is taken only so that its leaving
// is reported.
class DirectoryMenuScrollerView final : public FileDropView, private FileDropDecisions {
    Q_OBJECT
public:
    enum class Direction { up, down };
    static constexpr int intervalMs = 60;

    DirectoryMenuScrollerView(Direction direction, std::unique_ptr<Timer> timer, QWidget* parent = nullptr);

    Direction direction() const { return m_direction; }

Q_SIGNALS:
    // A pointer or a drag rests on the arrow (true) or left it.
    void hoverChanged(bool on);
    // One row's scroll is due.
    void scrollRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DragOperation dragEntered(bool moveAllowed) override;
    DragOperation dragUpdated(bool) override { return DragOperation::copy; }
    void dragExited() override { left(); }
    bool dropped(const DragOffer& drag) override;

    void entered();
    void left();
    void startScrolling();
    void stopScrolling();

    Direction m_direction;
    std::unique_ptr<Timer> m_timer;
};
