#pragma once
// The mark of a well excluded from the analysis: a stroke across its disc in
// the danger colour, drawn over the map by the views that show a layout.

#include "model/Workbook.h"
#include "ui/platemap/PlateGeometry.h"

class QPainter;

namespace kestrine::ui {

/// Strikes through every excluded well of the layout that is on the map.
void paintExclusionMarks(QPainter& painter, const PlateGeometry& geometry, const Layout& layout);

} // namespace kestrine::ui
