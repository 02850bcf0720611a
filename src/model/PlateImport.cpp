/*
 * Creates the plates one after another through the target's own importPlate, handing on the blocks
 * and name of each handover, and returns them in the order given; an empty list makes nothing.
 */
#include "model/PlateImport.h"

namespace kestrine {

std::vector<Plate> PlateImportTarget::importPlates(const ImportedFile& file, const ImportProposal& proposal,
                                                   const std::vector<PlateHandover>& plates,
                                                   const std::string& workbookName, bool userCorrected)
{
    (void)workbookName;
    std::vector<Plate> made;
    made.reserve(plates.size());
    for (const PlateHandover& plate : plates) {
        made.push_back(importPlate(file, proposal, plate.blocks, plate.name, userCorrected));
    }
    return made;
}

} // namespace kestrine
