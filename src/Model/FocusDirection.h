#pragma once

// The direction of a keyboard focus move between tiles.
enum class FocusDirection { left = 0, right = 1, up = 2, down = 3 };
