#pragma once

#include <QString>

// The window system the command line chose with Qt's own options: "-platform NAME" and "-display HOST:SCREEN".
// Empty members were not given.
struct DisplayChoice {
    QString platform;
    QString display;
};

// Chooses the X11 platform (XWayland under a Wayland session) unless the user chose one, on the command line or in
// QT_QPA_PLATFORM, and checks that the display (the one of "-display", else DISPLAY) can be reached before the GUI
// starts. A display given with "-display" becomes DISPLAY, so that every connection of the program goes to it.
// Returns an empty text when all is well, else the message to show.
QString prepareDisplay(const DisplayChoice& chosen = {});
