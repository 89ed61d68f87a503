// libFuzzer target: built with clang only (-DQUILL_FUZZ=ON).
#include "FuzzEntryPoints.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzPrefValue(data, size))
        std::abort();
    return 0;
}
