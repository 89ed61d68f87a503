#pragma once

#include "Model/Area.h"

#include <QWidget>

class QPainterPath;

// The face of an edge tab: the highlight colour when one is chosen, else the panel background, with the two
// corners that face the middle of the screen rounded. A click anywhere on it emits clicked(); a drag of another
// program that comes onto it (the desktop tells the tab's window the moment it arrives, moving or not) emits
// dragArrived() and is refused: nothing is dropped on the tab itself.
class DropTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 8;

    explicit DropTabView(Area area, QWidget* parent = nullptr);

    Area area() const { return m_area; }
    // Painted without translucency (where nothing blends the window with the desktop below).
    void setOpaque(bool opaque);

    // The outline: the corners at the inner edge rounded by cornerRadius (less on a narrow tab).
    static QPainterPath shape(const QRectF& rect, Area area);

Q_SIGNALS:
    void clicked();
    void dragArrived();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Area m_area;
    bool m_pressed = false;
    bool m_opaque = false;
};
