#pragma once

// Fills platform() with the Linux implementations of the layers that have one and are not set yet.
void installLinuxPlatform();
