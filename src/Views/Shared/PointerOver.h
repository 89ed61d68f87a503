#pragma once

class QPoint;
class QWidget;

// Whether the pointer at `globalPosition` is over `widget` as the desktop shows the program's windows: inside the
// widget, and not under another window of the program stacked above the widget's own (a subfolder menu over a tile's
// edge). Windows of other programs do not count: the icon a drag source keeps under the pointer hides nothing.
bool pointerOver(const QWidget* widget, const QPoint& globalPosition);
