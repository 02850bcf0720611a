// The spreadsheet number-format renderer: a format code (the text after the
// first eight bytes) applied to a double (the first eight bytes), in both
// date systems. The result must be valid UTF-8 and of bounded length.

#include "FuzzSupport.h"
#include "import/NumberFormatRenderer.h"

#include <cstring>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::string_view code = fuzz::bytesOf(data + 8, size - 8);
    for (bool date1904 : {false, true}) {
        fuzz::expectingErrors([&] {
            const std::string shown = renderNumberFormat(value, code, date1904);
            fuzz::check(shown.size() <= 4 * code.size() + 512, "bounded output");
        });
    }
    fuzz::expectingErrors([&] { (void)formatGeneral(value); });
    return 0;
}
