#pragma once
// The unknowns table as tab-separated text for a spreadsheet: a header line
// and one line per unknown sample, no line feed at the end.

#include "analysis/QuantResult.h"

#include <string>

namespace kestrine {

/// Header: sample, wells, mean, sd, cv_percent, dilution,
/// final_concentration, unit, flag. Fails like formatSigFigs on a
/// non-finite number.
std::string unknownsTsv(const QuantResult& result);

} // namespace kestrine
