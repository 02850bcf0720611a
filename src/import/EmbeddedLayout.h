#pragma once
// The layout an export already carries, read from its own tables: Gen5's
// "Layout" matrix (well ids such as STD1, SPL1:2, BLK, CTL1 with a "Conc/Dil"
// row under each row of ids), SoftMax Pro's "Group:" tables (Sample, Wells,
// "Standard Value", dilution, "WellPlateName") and the qPCR sample tables
// (well position, "Task" or "Content", sample name and quantity).
//
// Each reader takes the raw table and the rectangle a detector found the
// table in (the rectangle may start at the table's title or at its first
// row), and returns the layout it proposes. A table that contradicts itself
// (a well listed twice with different assignments, a concentration that is
// not a number, a well outside the plate) is refused with an Error whose
// sentence says where; the caller reports it and applies nothing.

#include "model/ImportRecords.h"
#include "model/Workbook.h"
#include "plate/PlateFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Which export family a layout table comes from.
enum class EmbeddedLayoutKind { Gen5, SoftMaxGroup, Qpcr, BmgTable };

/// Every reader fails with the sentence for a well label that is not on the
/// plate ("P24" on a 96-well plate) and for a table that assigns no well.
///
/// Gen5 "Layout": STDn → standard at its Conc/Dil concentration; SPLn and
/// SPLn:k → unknown named as written ("SPL1:2" keeps its per-dilution name),
/// its Conc/Dil being the fraction of neat strength (0.5 → dilution factor 2);
/// BLK → blank; CTLn → positive control at its Conc/Dil concentration.
/// Fails with the sentence when the table contradicts itself, or when it
/// holds no well id at all.
Layout gen5LayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format);

/// One SoftMax Pro group table ("Group: Standards", "Group: Unknowns", ...).
/// With a "WellPlateName" column, only the rows of `plateName` count (of the
/// first plate the table names when no name is given). A group with a "Standard Value" column is standards (its unit
/// taken from the column title, "Standard Value ng/mL"); a group named
/// "Blank..." is blanks, "Control..." positive controls, any other unknowns.
/// A "Dilution" or "Dilution Factor" column gives the dilution factor.
Layout softMaxGroupLayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format,
                                   const std::optional<std::string>& plateName = std::nullopt);

/// A qPCR sample table: QuantStudio ("Well Position", "Sample Name", "Task",
/// "Quantity") or CFX ("Well", "Content", "Sample", "Starting Quantity (SQ)").
/// STANDARD/Std → standard at its quantity; UNKNOWN/Unkn → unknown named by
/// its sample; NTC → negative control. Rows of one well that agree (one per
/// target or dye) are one assignment.
Layout qpcrLayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format);

/// BMG LABTECH's table of a run, one column per well: a "Well" row (A01,
/// A02, …), a "Content" row ("Standard S1", "Sample X1", "Blank B",
/// "Control C1"), and the "Standard Concentrations [ng/mL]" and "Dilutions"
/// rows under it (a dilution is the factor: 500 for 1:500). The rows are
/// read from the "Well" row at or above the region down to the table's end.
Layout bmgTableLayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format);

/// Which reader a table's headings call for, or none when it is not a layout
/// table this file knows.
std::optional<EmbeddedLayoutKind> embeddedLayoutKind(const RawGrid& grid, const Region& region);

/// The layout of a table of any of the three kinds, or none when the table is
/// not one or assigns no well; fails like the readers above otherwise. A
/// SoftMax Pro group is known by its "Group:" title or its "WellPlateName"
/// or "Standard Value" column.
std::optional<Layout> embeddedLayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format,
                                              const std::optional<std::string>& plateName = std::nullopt);

/// Several tables' layouts as one (SoftMax Pro's standards and unknowns
/// groups of one plate); fails naming the well when two assign one well
/// differently.
Layout combineEmbeddedLayouts(const std::vector<Layout>& layouts, PlateFormat format);

} // namespace kestrine
