#pragma once

#include <QString>

// Chooses the X11 platform (XWayland under a Wayland session) unless the user chose one, and checks that a display
// can be reached before the GUI starts. Returns an empty text when all is well, else the message to show.
QString prepareDisplay();
