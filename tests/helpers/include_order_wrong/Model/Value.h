#pragma once

// A value that reaches up into the application state: the include-order check must refuse it.
#include "Root/AppState.h"
