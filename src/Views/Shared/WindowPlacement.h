#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows open: centred in the available area of a screen (without its panels and docks), and
// never past its edges; a window larger than the area keeps its top-left corner in the area's. Every rule that
// centres a window is one of the three below; they differ in the screen and in the size they centre.
QPoint centredInside(const QSize& frame, const QRect& available);

// The windows that open on demand: centres the top-level `window` on the screen of the pointer (the primary screen
// without one), at the size its layout gives it: the layout runs first, so a window sized by its content is centred
// at that size, with the frame the window manager put around it once that is known.
void centreOnPointerScreen(QWidget* window);

// The control panel's first place and "Show at Screen Center": centres `window`, at its size now, on its own screen
// (the primary screen when it has none).
void centreOnOwnScreen(QWidget* window);

// The action panels' place before they first show (each show moves them to the pointer or a tab): centres `window`,
// at its size now, on the primary screen.
void centreOnPrimaryScreen(QWidget* window);
