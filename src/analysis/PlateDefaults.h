#pragma once
// Where a new analysis of a plate starts when the user has chosen nothing:
// the read and the curve the instrument itself used, where its export says
// so, else the first read and the default settings.

#include "model/Workbook.h"

namespace kestrine {

/// The read a plate is analysed on when none is chosen: a qPCR plate's first
/// Ct/Cq read, else the read the instrument computed its own concentrations
/// from, else its first read; none when it has no reads.
const Read* defaultSignalRead(const Plate& plate);

/// The settings a new analysis of the plate starts from: the straight line in
/// log concentration for a qPCR plate with a Ct/Cq read (read by default),
/// else the curve the instrument fitted where its export names one, else
/// `defaultQuantConfig`.
QuantConfig defaultQuantConfigFor(const Plate& plate);

} // namespace kestrine
