// The layout file reader for a plate format chosen by the first byte. It
// never fails; what it takes lies on the plate, keeps its message count
// bounded, and writes back to a file that reads to the same assignments
// (the writer leaves out the "empty" entries, which count as unassigned).

#include "FuzzSupport.h"
#include "layout/LayoutCsv.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const PlateFormat formats[] = {6, 12, 24, 48, 96, 384, 1536};
    const PlateFormat format = formats[data[0] % 7];
    const std::string_view text = fuzz::bytesOf(data + 1, size - 1);

    const LayoutCsvParse parsed = parseLayoutCsv(text, format);
    fuzz::check(parsed.errors.size() <= kLayoutCsvMaxMessages + 1, "bounded messages");
    std::map<int, WellSpec> assigned;
    for (const auto& [well, spec] : parsed.assignments) {
        fuzz::check(well >= 0 && well < wellCount(format), "wells on the plate");
        if (spec.role != "empty") assigned.emplace(well, spec);
    }

    Layout layout = emptyLayout();
    layout.assignments = parsed.assignments;
    const std::string written = layoutToCsv(layout, format);
    const LayoutCsvParse again = parseLayoutCsv(written, format);
    fuzz::check(again.errors.empty(), "a written layout file reads without messages");
    fuzz::check(again.assignments == assigned, "a layout file round-trips");
    (void)parseDecimalNumber(text);
    return 0;
}
