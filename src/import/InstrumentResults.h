#pragma once
// The concentrations an instrument's own software computed, read from an
// export so that the analysis can compare its numbers with them: Gen5's
// "[Concentration]" rows of a Results matrix, SoftMax Pro's group columns
// "BackCalcConc", "Conc" and "Result", and a qPCR table's "Quantity" ("Starting
// Quantity (SQ)" in CFX) of its unknowns. Values are per well, as the
// instrument computed them for what is in the well (before any dilution
// correction). They are kept with the plate, never as a read.

#include "model/ImportRecords.h"
#include "model/Workbook.h"
#include "plate/PlateFormat.h"

#include <optional>
#include <string>

namespace kestrine {

/// Gen5: the rows of a Results matrix whose trailing label is `label`
/// ("[Concentration]"), each under the row letter above it. None when the
/// region holds no such row.
std::optional<InstrumentResults> gen5ResultsFromTable(const RawGrid& grid, const Region& region, PlateFormat format,
                                                      const std::string& label = "[Concentration]");

/// SoftMax Pro: a group table's "BackCalcConc", "Conc" or "Result" column by its
/// "Wells" column; with a "WellPlateName" column, the rows of `plateName`
/// (of the first plate the table names when no name is given).
std::optional<InstrumentResults> softMaxResultsFromTable(const RawGrid& grid, const Region& region, PlateFormat format,
                                                         const std::optional<std::string>& plateName = std::nullopt);

/// qPCR: "Quantity" or "Starting Quantity (SQ)" of the rows whose task is
/// unknown, by well position.
std::optional<InstrumentResults> qpcrResultsFromTable(const RawGrid& grid, const Region& region, PlateFormat format);

/// Whichever of the three the table is, or none.
std::optional<InstrumentResults> instrumentResultsFromTable(const RawGrid& grid, const Region& region,
                                                            PlateFormat format,
                                                            const std::optional<std::string>& plateName = std::nullopt);

/// Two tables' values as one (SoftMax Pro's standards and unknowns groups):
/// a well keeps the first value found for it; the label is the first's and
/// the decimals the larger.
InstrumentResults combineInstrumentResults(const InstrumentResults& first, const InstrumentResults& second);

} // namespace kestrine
