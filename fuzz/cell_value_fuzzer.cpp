// parseCellValue, parseNumberText, classifyToken, isValueCell and
// parseTimeLabel on arbitrary text, with both decimal separators. Checks the
// invariants the detectors rely on: a cell is either a finite value or a
// flag, never both or neither, and a cell with a value is a value cell.

#include "FuzzSupport.h"
#include "import/CellValue.h"

#include <cmath>
#include <cstdlib>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::bytesOf(data, size);
    for (bool decimalComma : {false, true}) {
        const CellParseOptions options{decimalComma};
        const ParsedCell cell = parseCellValue(text, options);
        if (cell.value.has_value() == cell.flagKind.has_value()) std::abort();
        if (cell.value && (!std::isfinite(*cell.value) || !isValueCell(text, options))) std::abort();
        (void)classifyToken(text);
        if (auto number = parseNumberText(text, options); number && !std::isfinite(*number)) std::abort();
    }
    if (auto seconds = parseTimeLabel(text); seconds && !(std::isfinite(*seconds) && *seconds >= 0)) std::abort();
    return 0;
}
