#pragma once
// What the Layout view's inspector shows about the selected wells: the
// value they share in each field (or that it is mixed) and the texts that
// count wells, rows and levels.

#include "layout/LayoutOperations.h"
#include "model/Workbook.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrine {

/// The value of one field over the selected wells: the common value (none
/// when absent everywhere, a well without a spec counting as absent), or
/// mixed when the wells differ.
struct SharedFieldValue {
    WellFieldValue value;
    bool mixed = false;
};
SharedFieldValue sharedFieldValue(const Layout& layout, const std::vector<int>& wells, WellField field);
/// True when every selected well is excluded (false for no wells).
bool allExcluded(const Layout& layout, const std::vector<int>& wells);

/// "No wells selected.", "1 well selected.", "3 wells selected.".
std::string selectionCountText(std::size_t count);
/// "1 row skipped", "3 rows skipped".
std::string skippedRowsTitle(std::size_t count);
/// "Fill 3 selected wells with a dilution series."
std::string serialDilutionDescription(std::size_t count);
/// "Apply to 1 well", "Apply to 14 wells".
std::string serialDilutionApplyText(std::size_t count);
/// The exclusion dialog's question, naming one well by its label ("Why is A7
/// left out of the analysis? …") and more by their count ("Why are 3 wells …").
std::string exclusionQuestion(const std::vector<int>& wells, PlateFormat format);

} // namespace kestrine
