#pragma once
// What a workbook's integrity failures are called where they are stored,
// and the sentence each is shown as: on opening, in the Library, on the
// printed report and by the command line.

#include "model/Workbook.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// Integrity failures a plate can carry in `source.integrityFailure`.
inline constexpr std::string_view kRawTextChanged = "rawTextChanged";
inline constexpr std::string_view kValuesChanged = "valuesChanged";
inline constexpr std::string_view kDigestMissing = "digestMissing";
/// The failure a workbook can carry in its `integrityFailure`.
inline constexpr std::string_view kRecordChanged = "recordChanged";

/// The sentence for a plate whose `source.integrityFailure` is set.
std::string integrityWarning(const Plate& plate);
/// The sentence for a workbook whose `integrityFailure` is set.
std::string integrityWarning(const Workbook& workbook);
/// One sentence for the workbook record when it carries an integrity
/// failure, then one per plate carrying one, in plate order.
std::vector<std::string> integrityWarnings(const Workbook& workbook);

} // namespace kestrine
