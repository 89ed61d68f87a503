#pragma once

#include "Model/SettingEnums.h"

// The program's light or dark look: Fusion with a light or dark palette, or the desktop's own style and palette for
// "system" (as they were before the first change). GUI thread only.
namespace ColorScheme {

void apply(SettingCustomColorScheme scheme);

} // namespace ColorScheme
