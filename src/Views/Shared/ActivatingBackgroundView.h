#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

// The background of both panel windows: a rounded sheet in the window colour, translucent unless opaque is asked for
// or no compositor can show translucency (the window is then cut to the rounded shape instead). A press and drag on
// it moves the window; a click (press and release without a drag) activates it. On a resizable window a press near
// an edge resizes it. The panel's content lies inside it, so presses that the content does not use arrive here.
class ActivatingBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit ActivatingBackgroundView(QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 10;

    // Set by a press, cleared by nothing but the next press: whether the pointer moved past the drag distance.
    bool dragged() const { return m_dragged; }

    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    // Whether a compositor shows the window's alpha; without one the sheet is painted opaque, the window is shaped,
    // and a window not made yet is made without alpha.
    bool compositing() const { return m_compositing; }
    void setCompositing(bool on);
    // Whether the sheet is painted with alpha now.
    bool paintsTranslucent() const { return !m_opaque && m_compositing; }

    bool resizable() const { return m_resizable; }
    void setResizable(bool on) { m_resizable = on; }
    // Whether a drag on the background moves the window (on by default).
    bool movable() const { return m_movable; }
    void setMovable(bool on) { m_movable = on; }

    // The window edges a press at `pos` would resize (none on a window that cannot be resized).
    Qt::Edges edgesAt(const QPoint& pos) const;

    // Lays the sheet over the whole of `window` (its parent), with a layout inside for the content: the window's
    // least and greatest size follow the content's.
    void fillWindow(QWidget* window);
    // Brings the window filled by `fillWindow` within the content's least and greatest size now. A hidden window can
    // hold a size outside them: on X11 a window that passes between screens of different scales keeps its pixels, so
    // its size in points can change behind the layout's back.
    void fitWindow();

Q_SIGNALS:
    // A click on the sheet: the window's owner brings it to the front (and, where it may, makes it active).
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateShape();
    // The sheet as painted at the view's size, scale and colours.
    const QPixmap& sheet();

    bool m_dragged = false;
    bool m_pressed = false;
    bool m_opaque = false;
    bool m_compositing = true;
    bool m_resizable = false;
    bool m_movable = true;
    bool m_movingByHand = false;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
    QPixmap m_sheet;
    QColor m_sheetFill;
    QColor m_sheetEdge;
};
