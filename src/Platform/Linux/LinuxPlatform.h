#pragma once

// Fills platform() with the Linux implementations of the layers that have one and are not set yet. Termination
// requests are left to the program (main() sets them): a helper program that never listens for them keeps the
// signals' default action.
void installLinuxPlatform();
