#pragma once
// What assistive technology sees of a plate map: a table named "Plate, N
// wells" with its row and column counts, one cell per well labelled
// "well A1, standard, …" with its selected and focused states (the wells
// are painted, so they are exposed here rather than as widgets).

class QAccessibleInterface;

namespace kestrine::ui {

class PlateMap;

/// Installs the accessibility factory for plate maps (once per process).
void installPlateMapAccessibility();

/// The accessible cell of one well (null for an index off the plate).
QAccessibleInterface* plateMapWellInterface(PlateMap* map, int well);

} // namespace kestrine::ui
