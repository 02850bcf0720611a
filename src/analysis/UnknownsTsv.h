#pragma once
// The unknowns table as tab-separated text for a spreadsheet: a header line
// and one line per unknown sample, no line feed at the end.

#include "analysis/QuantResult.h"

#include <string>

namespace kestrine {

/// Header: sample, wells, mean, sd, cv_percent, dilution,
/// final_concentration, unit, flag, then the 95 % interval's limits in the
/// display unit (ci95_lower, ci95_upper; "< LLOQ" / "> ULOQ" when open) and
/// the concentration read off the curve before the dilution factor, in the
/// assay unit (concentration_before_dilution). Fails like formatSigFigs on
/// a non-finite number.
std::string unknownsTsv(const QuantResult& result);

} // namespace kestrine
