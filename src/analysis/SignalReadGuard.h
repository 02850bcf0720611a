#pragma once
// A guard against analysing the wrong read: a read whose values are the
// standards' nominal concentrations, or the numbers 1 to n down its columns
// (well or sample numbers), holds no readings and is refused as the signal,
// however it was chosen.

#include "model/Workbook.h"

#include <optional>
#include <string>

namespace kestrine {

/// The sentence refusing `read` as the plate's signal, or none when it may be.
std::optional<std::string> refusedSignalRead(const Plate& plate, const Read& read);

} // namespace kestrine
