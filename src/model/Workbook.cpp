/*
 * Small helpers over the workbook records: reading a well's value within bounds, building reads
 * from detected blocks, stamping copies and finding the quant settings. They take records by const
 * reference and return new values, so the caller's record stays as it was.
 */
#include "model/Workbook.h"

#include "model/ImportRecords.h"
#include "util/Identity.h"

#include <algorithm>

namespace kestrine {

// The negative test precedes the cast, which would turn -1 into a huge index. No value can mean a
// well out of range or an empty one.
std::optional<double> readValue(const Read& read, int well)
{
    if (well < 0 || static_cast<size_t>(well) >= read.values.size()) {
        return std::nullopt;
    }
    return read.values[static_cast<size_t>(well)];
}

bool isWellRole(std::string_view role)
{
    return std::find(wellRoles.begin(), wellRoles.end(), role) != wellRoles.end();
}

Layout emptyLayout()
{
    return Layout{};
}

Layout cloneLayout(const Layout& layout)
{
    return layout; // value semantics: the copy shares nothing with the source
}

Read readFromBlock(const DetectedBlock& block, int position)
{
    Read read;
    read.id = newUuid();
    // `position` counts from 0, so an unlabelled first block becomes "Read 1".
    read.label = block.label ? *block.label : "Read " + std::to_string(position + 1);
    if (block.shape == "kinetic") {
        read.kind = "kinetic";
    } else if (block.shape == "spectrum") {
        read.kind = "spectrum";
    } else {
        read.kind = "endpoint";
    }
    read.wavelengthNm = block.wavelengthNm;
    read.timeSeconds = block.timeSeconds;
    read.temperatureC = block.temperatureC;
    read.values = block.values;
    const auto count = static_cast<size_t>(wellCount(block.format));
    // Surplus values are cut off; a shorter list stays short, and readValue answers none for the
    // rest.
    if (read.values.size() > count) {
        read.values.resize(count);
    }
    read.flags = block.flags;
    return read;
}

Workbook touchWorkbook(const Workbook& workbook)
{
    Workbook copy = workbook;
    copy.updatedAt = nowIsoTimestamp();
    return copy;
}

std::optional<QuantConfig> quantConfigFromWorkbook(const Workbook& workbook)
{
    for (const auto& analysis : workbook.analyses) {
        if (analysis.kind == "quant") {
            return analysis.config;
        }
    }
    return std::nullopt;
}

} // namespace kestrine
