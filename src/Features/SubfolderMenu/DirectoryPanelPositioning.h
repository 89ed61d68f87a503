#pragma once

#include <QRectF>
#include <QSizeF>

class QScreen;

// Where one level of the subfolder menu (DirectoryMenu) goes (screen coordinates, y down): beside its anchor (the
// tile, or the row that opened it), overlapping the anchor's right edge by the gap and starting the gap above its top;
// flipped to the anchor's left side when it would leave the screen on the right, pushed up when it would leave it at
// the bottom, and never larger than the screen's free area less the gap on each side. The name is the earlier
// generation's, whose levels were directory panels.
class DirectoryPanelPositioning {
public:
    struct Input {
        QRectF anchorInScreen;
        QSizeF desiredContentSize;
        qreal gap = 4.0;
    };

    explicit DirectoryPanelPositioning(Input input) : m_input(input) {}

    // The frame on a screen whose free area (without panels and docks) is `visibleFrame`.
    QRectF frame(const QRectF& visibleFrame) const;
    // The frame on the screen that shows the anchor (see screenFor()).
    QRectF frame(QScreen* sourceScreen) const;

    // The first screen that meets the anchor; else `sourceScreen`; else the primary screen.
    static QScreen* screenFor(const QRectF& anchorInScreen, QScreen* sourceScreen);

private:
    Input m_input;
};
