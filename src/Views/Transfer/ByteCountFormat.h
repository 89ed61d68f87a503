#pragma once

#include <QString>

// A byte count as shown to users: 1000-based units from "bytes" to "YB" in the current locale, no decimal below GB,
// one decimal from GB up (half to even, no trailing zero), "0 bytes" below 1.
QString formatByteCount(qint64 count);
