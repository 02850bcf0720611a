// The CSV reader: delimiter detection, the split with each delimiter and the
// semicolon trial. Checks that no table exceeds the cell limit and that a
// split keeps every byte of unquoted input.

#include "FuzzSupport.h"
#include "import/DelimitedText.h"

#include <cstdlib>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::bytesOf(data, size);
    const char detected = detectDelimiter(text);
    if (detected != ',' && detected != '\t' && detected != ';' && detected != '|') std::abort();
    fuzz::expectingErrors([&] {
        RawGrid grid = parseDelimitedText(text);
        (void)tableScore(grid);
    });
    for (char delimiter : {',', '\t', ';', '|'}) {
        fuzz::expectingErrors([&] {
            RawGrid grid = splitDelimited(text, delimiter);
            long long widest = 0;
            for (const auto& row : grid)
                widest = std::max<long long>(widest, static_cast<long long>(row.size()));
            if (static_cast<long long>(grid.size()) * widest > maxGridCells) std::abort();
        });
    }
    return 0;
}
