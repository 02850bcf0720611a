#pragma once
// Replicate groups for the plate map's outlines: wells that share a sample
// id, with the bounding box of their rows and columns.

#include "model/Workbook.h"

#include <string>
#include <vector>

namespace kestrine {

struct SampleGroupBounds {
    int r0 = 0;
    int r1 = 0;
    int c0 = 0;
    int c1 = 0;
    bool operator==(const SampleGroupBounds&) const = default;
};

struct SampleGroupOutline {
    std::string sampleId;
    std::vector<int> wells; // ascending
    SampleGroupBounds bounds;
    bool operator==(const SampleGroupOutline&) const = default;
};

/// Groups of two or more wells sharing a non-empty sample id (any role but
/// "empty"), sorted by top row, then left column. Wells that do not lie on
/// the plate are left out.
std::vector<SampleGroupOutline> sampleGroupOutlines(const Layout& layout, PlateFormat format);

} // namespace kestrine
