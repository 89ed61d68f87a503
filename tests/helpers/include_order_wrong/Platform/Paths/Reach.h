#pragma once

// Local paths that reach up into the platform interfaces: the include-order check must refuse it.
#include "Platform/PlatformServices.h"
