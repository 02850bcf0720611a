#pragma once
// The plates of an export that holds several: Gen5 writes a "Plate Number"
// section per plate, SoftMax Pro a "Plate:" section per plate (its group
// tables name each well's plate in a "WellPlateName" column), BMG LABTECH
// (MARS) one run after another, each under its "ID1:" plate ids, Tecan
// i-control with a stacker one run after another, each under its
// "Plate-ID (Stacker)" line (a workbook's sheets follow one another in the
// table read), Thermo SkanIt each plate under its name, on every result sheet.
// Each block belongs to the plate whose section it sits in.

#include "model/ImportRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// A line of the export that opens a plate's section, and the plate's name.
struct PlateMarker {
    int row;
    std::string name;
    /// Sections of one name are one plate (SkanIt writes each plate once per
    /// result sheet: the raw read, the blank subtraction, the concentrations).
    bool sameNameSamePlate = false;
};

/// Whether the cell's first character after spaces is the letter, in either
/// case: the quick test that lets the scans for titles pass over readings.
bool startsWithLetterAfterSpaces(std::string_view cell, char lower);

/// The section openings in file order (one line per plate).
std::vector<PlateMarker> plateMarkers(const RawGrid& grid);

/// The plates of the export with their blocks (indices ascending). With fewer
/// than two sections the export is one plate, unnamed (the file names it),
/// holding every block. A section without any block that becomes a read is
/// no plate; its blocks belong to none. Repeated names get " (2)", " (3)".
std::vector<ProposedPlate> proposePlates(const RawGrid& grid, const std::vector<DetectedBlock>& blocks);

} // namespace kestrine
