#pragma once
// What a confirmed import hands to the workbook: the file as it was parsed and
// the chosen blocks of its proposal. The workbook store implements the target.

#include "model/ImportRecords.h"
#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// A file as read for import: its name, size and the exact bytes parsed.
/// For pasted text these are the UTF-8 bytes of the text as pasted.
struct ImportedFile {
    std::string name;
    double size = 0;
    std::string bytes;
};

/// One plate of an export to create: its name and the blocks that become
/// its reads, in order.
struct PlateHandover {
    std::string name;
    std::vector<int> blocks;
    /// The layout the export carries for the plate, applied as it is made.
    std::optional<Layout> layout;
    std::optional<InstrumentResults> instrumentResults;
};

class PlateImportTarget {
public:
    virtual ~PlateImportTarget() = default;
    /// Creates every plate in order, as importPlate does one, all in the open
    /// workbook (or in one new workbook named `workbookName`); the first
    /// becomes the active plate. Returns the plates made.
    virtual std::vector<Plate> importPlates(const ImportedFile& file, const ImportProposal& proposal,
                                            const std::vector<PlateHandover>& plates, const std::string& workbookName,
                                            bool userCorrected);
    /// Builds a plate from the selected blocks, appends it to the open
    /// workbook (creating one when none is open) and returns it. Hashes
    /// `file.bytes` synchronously, so the plate lands in exactly one workbook.
    virtual Plate importPlate(const ImportedFile& file, const ImportProposal& proposal,
                              const std::vector<int>& selectedBlockIndices, const std::string& plateName,
                              bool userCorrected) = 0;
};

} // namespace kestrine
