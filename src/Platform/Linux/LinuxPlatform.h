#pragma once

// Fills platform() with the Linux implementations of the layers that have one and are not set yet. From then on
// SIGTERM and SIGINT are termination requests: a program that installs the platform quits on them itself.
void installLinuxPlatform();
