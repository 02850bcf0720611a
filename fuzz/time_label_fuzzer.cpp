// parseTimeLabel: the labels written beside kinetic frames. A label that
// reads is a finite, non-negative number of seconds.

#include "FuzzSupport.h"
#include "import/CellValue.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (auto seconds = kestrine::parseTimeLabel(kestrine::fuzz::bytesOf(data, size)))
        if (!std::isfinite(*seconds) || *seconds < 0) std::abort();
    return 0;
}
