#pragma once

// A value that talks to the X server itself: only the X11 layers may include its headers.
#include <X11/Xlib.h>
#include <xcb/xcb.h>
