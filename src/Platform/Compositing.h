#pragma once

// Whether a compositing manager runs on the display, so that a window's alpha shows what lies behind it. False on
// platforms without X11 (offscreen, tests) and on a bare X server.
bool compositorRunning();
