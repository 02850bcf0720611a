#pragma once
// What each detected block is: a measurement, a read the instrument derived
// from one, a layout table or the instrument's own results. Decided from the
// block's label and the section of the export it sits in (a Gen5 "Layout"
// table, a SoftMax Pro "Group:" table); everything unrecognised stays a
// measurement, so an unknown export still reads as before.

#include "model/ImportRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// What a section title above a block makes of it.
enum class SectionKind { None, Layout, Group };

/// The category of a block labelled `label` in a section of `section` kind.
BlockCategory categoryOfLabel(std::string_view label, SectionKind section);

/// Sets the category of every block of the grid.
void classifyBlocks(std::vector<DetectedBlock>& blocks, const RawGrid& grid);

} // namespace kestrine
