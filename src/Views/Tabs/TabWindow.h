#pragma once

#include "Model/Area.h"
#include "Model/SettingEnums.h"

#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class DropTabView;
class GlobalInputMonitor;

// One edge tab: a thin frameless window at the left or right screen edge that floats above other windows, takes
// no focus and is on every desktop. A drag from another program that crosses it or comes onto it, or a click on
// it, opens the action panel beside it. Its size follows "tab.resize"; where it sits is asked for with position(). On a
// desktop of several screens it sits at the desktop's outer edge on its side; where screens one above the other share
// that edge, a drag on another of them places it there again.
class TabWindow : public QWidget {
    Q_OBJECT
public:
    // The frame of the screen the tab of a side belongs on now.
    using ScreenFrame = std::function<QRect(Area area)>;
    // Opens the action panel beside the tab: the tab's frame (y down) and its side.
    using Opener = std::function<void(const QRectF& tabFrame, Area area)>;

    TabWindow(Area area, ScreenFrame screenFrame, Opener opener, GlobalInputMonitor* input);
    ~TabWindow() override;

    Area area() const { return m_area; }
    SettingPosition placement() const { return m_position; }
    int tabWidth() const { return m_width; }
    DropTabView* view() const { return m_view; }

    // Stores `position` and places the tab on the screen frame read now.
    void position(SettingPosition position);
    // Opens the action panel at this tab.
    void openActionPanel();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tabResize(const QVariant& object);
    void leftMouseDragged(const QPoint& globalPosition);

    Area m_area;
    ScreenFrame m_screenFrame;
    QRect m_screen;
    Opener m_opener;
    int m_width;
    int m_height;
    SettingPosition m_position = SettingPosition::none;
    bool m_masked = false;
    DropTabView* m_view = nullptr;
    QMetaObject::Connection m_tabResizeObserver;
    QMetaObject::Connection m_leftMouseDraggedMonitor;
};
