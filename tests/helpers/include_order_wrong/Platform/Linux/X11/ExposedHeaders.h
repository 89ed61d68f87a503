#pragma once

// A header of the X11 layers that hands the window system's names to whoever includes it: the check must refuse it.
#include <X11/Xlib.h>
