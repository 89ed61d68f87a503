#pragma once

#include <QPalette>

// Applies the stored "appearance" setting to the whole program: "2" dark, "1" light (both on the Fusion style),
// anything else, or nothing stored, the look the program started with (the desktop's).
void applyStoredAppearance();

QPalette darkPalette();
QPalette lightPalette();
