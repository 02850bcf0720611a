#pragma once
// Names of reads by what the export says they are. Magellan heads each value
// column of a list with its label ("Label1") and, nearer the wells, the
// temperature it was read at ("24.8 °C"); the read is named by the
// measurement the label stands for ("Measurement 1" … "Measurement
// wavelength: 485 nm" gives "485 nm"), with the temperature kept as such.

#include "model/ImportRecords.h"

#include <vector>

namespace kestrine {

/// Renames every block labelled by a temperature alone after its
/// measurement's wavelength, or its label when the export names no
/// wavelength; the temperature moves to `temperatureC`.
void nameReadsByMeasurement(std::vector<DetectedBlock>& blocks, const RawGrid& grid);

/// Tecan Spark writes a section per read ("Mode", "Name  OD600", its
/// settings, "Temperature  28.5 °C") above a list headed "<>  Value" or a
/// matrix headed "<>  1 2 3 …": every such "Value" block and unnamed matrix
/// takes its section's name, temperature and measurement wavelength.
void nameReadsBySection(std::vector<DetectedBlock>& blocks, const RawGrid& grid);

} // namespace kestrine
