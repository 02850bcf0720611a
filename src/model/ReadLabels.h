#pragma once
// Read names within one plate: two reads of a plate never share a name
// unless they are frames of one series (a kinetic or spectrum read, told
// apart by time or wavelength).

#include "model/Workbook.h"

#include <vector>

namespace kestrine {

/// Gives every read whose label, kind, time and wavelength repeat an earlier
/// read's the suffix " (2)", " (3)", … in order, skipping names already taken.
void distinguishReadLabels(std::vector<Read>& reads);

} // namespace kestrine
