// Anchors the fakes' meta-objects in the test support library.
#include "fakes/FakePlatform.h"
