#pragma once

#include "Model/SettingEnums.h"

// The program's light or dark look: Fusion with the theme's light or dark palette (Theme.h), or the desktop's own style
// and palette for "system" (as they were before the first change). GUI thread only.
namespace ColorScheme {

void apply(SettingCustomColorScheme scheme);
// The stored "appearance" setting, whether kept as a number or as its text ("2" dark, "1" light); anything else, or
// nothing stored, is "system".
SettingCustomColorScheme stored();
// Applies stored().
void applyStored();

} // namespace ColorScheme
