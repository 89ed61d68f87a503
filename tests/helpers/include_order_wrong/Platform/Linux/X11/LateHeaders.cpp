// A window system header before a standard one: the check must refuse the standard one.
#include <xcb/xcb.h>

#include <cstdlib>
