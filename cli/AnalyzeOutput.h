#pragma once
// The three forms in which `analyze` prints a result.

#include "analysis/QuantResult.h"
#include "model/Workbook.h"

#include <ostream>

namespace kestrine::cli {

/// The verdict, each check, the warnings and a table of the unknowns, laid
/// out for a terminal.
void printAnalysisText(std::ostream& out, const Plate& plate, const QuantConfig& config, const QuantResult& result);

} // namespace kestrine::cli
