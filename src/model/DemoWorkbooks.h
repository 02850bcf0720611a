#pragma once
// The two demo workbooks: a BCA protein assay with a linear calibration and
// an ELISA with a four-parameter logistic calibration whose fourth standard
// level reads 40 % high. Both are generated afresh on every call from seeded
// noise, so every run sees the same numbers.

#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

struct DemoWorkbooks {
    Workbook bca;
    Workbook elisa;
};

/// Builds both demos. Deterministic: two calls give identical workbooks.
DemoWorkbooks buildDemoWorkbooks();

/// The raw table of a 96-well plate: 8 lines of 12 cells joined with ",",
/// each value with exactly four decimals (empty for none), lines joined
/// with a line feed and no line feed at the end.
std::string rawTextFromValues(const std::vector<std::optional<double>>& values);

} // namespace kestrine
