#pragma once
// The sentences of the Import view, composed here so that they are tested
// without a window and read the same wherever an import is described.

#include "model/ImportRecords.h"

#include <string>
#include <vector>

namespace kestrine {

/// What the proposal found: "Found a 96-well plate with 2 reads at rows 3–22
/// of plate.csv.", or why nothing is selected yet.
std::string selectionSummary(const std::string& fileName, const std::vector<DetectedBlock>& blocks,
                             const std::vector<int>& selection);

/// A read's name in the list, by its position there (from 0): its label, else
/// "Read 2: 450 nm", "Read 2: t=30s" or "Read 2".
std::string readDisplayLabel(const DetectedBlock& block, size_t position);

/// "96-well · matrix · 87% confidence"; a block that is not a measurement
/// says what it is: "96-well · matrix · derived read · 100% confidence",
/// "… · layout table · …", "… · instrument results · …".
std::string readDetail(const DetectedBlock& block);

/// What a block of a category is, in words: "derived read", "layout table",
/// "instrument results"; "" for a measurement.
std::string categoryWords(BlockCategory category);

/// The summary of an export of several plates: "Found 3 plates of 96 wells
/// with 6 reads in run.txt; 3 are checked."
std::string severalPlatesSummary(const std::string& fileName, size_t plates, size_t checked, PlateFormat format,
                                 size_t reads);

/// The detail under a plate's check box: "2 reads · layout from the export".
std::string plateDetail(size_t reads, bool hasLayout, bool hasResults);

/// The body of the "Plate imported" callout, quoting the plate's name.
std::string importedMessage(const std::string& plateName, PlateFormat format, int readCount);
/// The body of the "Plates imported" callout of an export of several plates.
std::string importedPlatesMessage(int plateCount, PlateFormat format, int readCount);

/// "Reading plate.csv…".
std::string readingCaption(const std::string& fileName);
/// "Couldn't read plate.csv".
std::string readFailureTitle(const std::string& fileName);
/// The name of the redacted copy of an imported file: "plate.csv.redacted.txt".
std::string redactedCopyName(const std::string& fileName);

/// The software a parser profile reads exports of: "BioTek Gen5", …;
/// "Generic table" for the generic profile, the id itself when unknown.
std::string instrumentName(const std::string& parserId);

/// One label–value line of the proposal's summary in the inspector.
struct ProposalSummaryLine {
    std::string label;
    std::string value;
    bool operator==(const ProposalSummaryLine&) const = default;
};

/// File, Instrument, Plates ("1 × 96-well", from the detected reads' formats)
/// and Reads ("2 of 3 selected").
std::vector<ProposalSummaryLine> proposalSummary(const std::string& fileName, const ImportProposal& proposal,
                                                 const std::vector<int>& selection);

/// The folded notices' line: "3 notices about this file (1 warning, 2 notes)";
/// empty without notices. Repeated notices count once.
std::string noticesSummary(const std::vector<ImportIssue>& issues);

/// Why the plate-name field is off for an export of several plates.
inline constexpr const char* severalPlatesNameNote = "Each plate keeps the name the export gives it.";

/// The Import view's inspector while no file is under review.
inline constexpr const char* importSummaryPlaceholder =
    "What a reader file holds (its instrument, plate format and reads) shows here while you review its import.";

/// The callout shown while a selected read has low detection confidence.
inline constexpr const char* lowConfidenceNotice =
    "Detection confidence is low for one or more selected reads. Drag across the raw view to correct the region.";

} // namespace kestrine
