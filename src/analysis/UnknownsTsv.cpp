/*
 * Lays out the unknowns as tab-separated lines, a fixed header followed by one line per unknown.
 * Each line's fields are built in the header's order, and a missing value becomes an empty field
 * so that later columns stay in place. Concentrations and interval limits share the figure count
 * from concentrationFigures, with a floor of 4.
 */
#include "analysis/UnknownsTsv.h"

#include "analysis/NumberFormat.h"
#include "analysis/ResultCells.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine {

namespace {

/// A limit of the 95 % interval in the display unit, to 4 significant
/// figures or as many more as the two limits need to differ; "< LLOQ" / "> ULOQ" when
/// open, empty without an interval.
std::string limitField(const std::optional<ConcentrationInterval>& interval, bool lower)
{
    if (!interval || !interval->computed) {
        return "";
    }
    const std::optional<double>& value = lower ? interval->lower : interval->upper;
    if (!value) {
        const OpenLimit open = lower ? interval->lowerOpen : interval->upperOpen;
        // An unbounded limit has no side of its own, so the side asked for decides: "< LLOQ" as
        // the lower limit, "> ULOQ" as the upper.
        return open == OpenLimit::belowLowest || (open == OpenLimit::unbounded && lower) ? "< LLOQ" : "> ULOQ";
    }
    // A count of 3 is raised to 4, while 6, needed to tell two close limits apart, stays 6.
    return formatSigFigs(*value, std::max(4, concentrationFigures(interval)));
}

} // namespace

std::string unknownsTsv(const QuantResult& result)
{
    std::vector<std::string> lines;
    lines.reserve(result.unknowns.size() + 1);
    lines.emplace_back(
        "sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag\tci95_lower\tci95_upper\t"
        "concentration_before_dilution");
    for (const auto& unknown : result.unknowns) {
        const auto& interp = unknown.interp;
        const auto& stats = interp.replicateStats;
        // Twelve fields for the header's twelve names; adding, removing or moving one means
        // changing both. The concentration before dilution is filled in only beside a final
        // concentration, so it never stands alone on a line.
        std::vector<std::string> fields{
            unknown.sampleId,
            text::join(unknown.wellLabels, " "),
            formatSigFigs(stats.mean, 4),
            stats.sd ? formatSigFigs(*stats.sd, 3) : "",
            stats.cv ? formatFixed(*stats.cv, 2) : "",
            plainNumber(unknown.dilutionFactor),
            interp.finalConcentration
                ? formatSigFigs(*interp.finalConcentration, std::max(4, concentrationFigures(unknown)))
                : "",
            interp.displayUnit,
            interp.rangeFlag,
            limitField(interp.interval95, true),
            limitField(interp.interval95, false),
            interp.interpolatedAssayUnit && interp.finalConcentration ? formatSigFigs(*interp.interpolatedAssayUnit, 4)
                                                                      : "",
        };
        lines.push_back(text::join(fields, "\t"));
    }
    // Joining puts line feeds between lines and none at the end; without unknowns the header alone
    // is returned.
    return text::join(lines, "\n");
}

} // namespace kestrine
