// The application reaching a Linux implementation itself, past the platform's interfaces: the check must refuse it.
#include "Platform/Linux/UnixTerminationSignals.h"
