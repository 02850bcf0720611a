/*
 * Writes each unknown as one tab-joined row under a fixed header, then joins the rows with line
 * feeds.
 */
#include "analysis/UnknownsTsv.h"

#include "analysis/NumberFormat.h"
#include "util/NumberText.h"
#include "util/Text.h"

namespace kestrine {

std::string unknownsTsv(const QuantResult& result)
{
    std::vector<std::string> lines;
    lines.reserve(result.unknowns.size() + 1);
    lines.emplace_back("sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag");
    for (const auto& unknown : result.unknowns) {
        const auto& interp = unknown.interp;
        const auto& stats = interp.replicateStats;
        // The order must match the nine header columns. A missing sd, cv or concentration becomes
        // an empty field, so the columns after it stay in place.
        std::vector<std::string> fields{
            unknown.sampleId,
            text::join(unknown.wellLabels, " "),
            formatSigFigs(stats.mean, 4),
            stats.sd ? formatSigFigs(*stats.sd, 3) : "",
            stats.cv ? formatFixed(*stats.cv, 2) : "",
            plainNumber(unknown.dilutionFactor),
            interp.finalConcentration ? formatSigFigs(*interp.finalConcentration, 4) : "",
            interp.displayUnit,
            interp.rangeFlag,
        };
        lines.push_back(text::join(fields, "\t"));
    }
    return text::join(lines, "\n");
}

} // namespace kestrine
