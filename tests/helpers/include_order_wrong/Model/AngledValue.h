#pragma once

// The same reach up, spelled with angle brackets: the check must refuse it too.
#include <Root/AppState.h>
