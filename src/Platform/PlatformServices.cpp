#include "Platform/PlatformServices.h"

PlatformServices& platform()
{
    static PlatformServices services;
    return services;
}
