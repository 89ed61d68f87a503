#include "Platform/PlatformServices.h"

PlatformServices& platform()
{
    // Never destroyed: worker threads (a refresh stuck on a hung mount) may still read it while the process ends.
    static PlatformServices* services = new PlatformServices;
    return *services;
}
