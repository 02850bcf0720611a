#pragma once
// The texts of wells excluded with a reason: the reasons offered, and the
// note the trace, the Analyse view and the report write for each such well
// ("A7 (outlier, 2027-01-05 02:51 UTC)"). Wells excluded without a reason
// keep the plain count and get no note.

#include "model/Workbook.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// The reasons offered when a well is excluded, as they are stored and shown.
namespace exclusionReason {
inline constexpr const char* pipettingError = "pipetting error";
inline constexpr const char* bubble = "bubble";
inline constexpr const char* outlier = "outlier";
inline constexpr const char* instrumentFlag = "instrument flag";
} // namespace exclusionReason
inline constexpr std::array<std::string_view, 4> exclusionReasonPresets{
    exclusionReason::pipettingError, exclusionReason::bubble, exclusionReason::outlier,
    exclusionReason::instrumentFlag};

/// One excluded well that carries a reason.
struct ReasonedExclusion {
    int well = 0;
    std::string wellLabel; ///< "A7"
    WellExclusion exclusion;
};

/// The plate's wells excluded with a reason, in well order.
std::vector<ReasonedExclusion> reasonedExclusions(const Plate& plate);
/// Those among `wells`, in the order given.
std::vector<ReasonedExclusion> reasonedExclusions(const Plate& plate, const std::vector<int>& wells);

/// "2027-01-05 02:51 UTC" for a stored time; the stored text itself when it
/// is not one, and empty for none.
std::string exclusionTimeText(std::string_view at);
/// "outlier, 2027-01-05 02:51 UTC" (the reason alone without a time).
std::string exclusionDetail(const WellExclusion& exclusion);
/// "A7 (outlier, 2027-01-05 02:51 UTC)", joined by ", " for several.
std::string exclusionNotes(const std::vector<ReasonedExclusion>& exclusions);
/// The report's line: "A7 excluded: outlier (2027-01-05 02:51 UTC)."
std::string exclusionLine(const ReasonedExclusion& exclusion);

} // namespace kestrine
