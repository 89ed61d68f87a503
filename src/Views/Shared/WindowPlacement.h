#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows open: centred in the available area of a screen (without its panels and docks), and
// never past its edges; a window larger than the area keeps its top-left corner in the area's. Every rule that
// centres a window is one of the three below; they differ in the screen and in the size they centre. A window that
// keeps its place (a stored frame, a panel that grows) is moved whole onto its screen by the rule after them.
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

// Where a window's frame lies whole on a screen: moved, at its size, into the available area of the screen it
// overlaps most (the nearest one when it overlaps none); a frame larger than that area keeps its top-left corner in the
// area's. Without areas the frame stays as it is.
QRect frameOnScreens(const QRect& frame, const QList<QRect>& available);

// The available areas (without panels and docks) of the application's screens.
QList<QRect> availableScreenAreas();

// Moves the top-level `window`, at its size now, whole onto the available area of its screen (frameOnScreens()): a
// stored frame from another screen or scale, a panel grown past the screen's edge.
void keepOnScreen(QWidget* window);
