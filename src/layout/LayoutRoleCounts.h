#pragma once
// How many wells of a layout hold each role, as one line a reader takes in
// at a glance: "Wells: 16 standard, 72 unknown, 8 blank".

#include "model/Workbook.h"

#include <string>

namespace kestrine {

/// The wells of each role in the order of the role buttons; wells without a
/// role are not counted. "No wells are laid out." for a layout with none.
std::string layoutRoleCountsText(const Layout& layout);

} // namespace kestrine
