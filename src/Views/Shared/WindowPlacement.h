#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows open: centred in the available area of a screen (without its panels and docks), and
// never past its edges; a window larger than the area keeps its top-left corner in the area's.
QPoint centredInside(const QSize& frame, const QRect& available);

// Centres the top-level `window` so on the screen of the pointer (the main screen without one), at the size its layout
// gives it: the layout runs first, so a window sized by its content is centred at that size.
void centreOnScreen(QWidget* window);
