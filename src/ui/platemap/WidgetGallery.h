#pragma once
// The component gallery's section for the two drawn widgets: a 96-well map
// by role with a demo layout, 384- and 1536-well heat maps, and the
// calibration charts of both demos. Also the sample data the widget tests,
// screenshots and benchmarks share.

#include "analysis/QuantResult.h"
#include "model/Workbook.h"

#include <optional>
#include <vector>

class QWidget;

namespace kestrine::ui {

/// The section's content; it owns a selection store per map.
QWidget* makePlateMapAndChartGallerySection(QWidget* parent = nullptr);

/// Smooth, deterministic readings over a plate with a few wells left empty.
std::vector<std::optional<double>> sampleHeatValues(PlateFormat format);

/// A layout showing every role on a plate of any format: standards with
/// concentrations down the first columns, blanks, controls, vehicle,
/// reference wells and unknowns in replicate pairs.
Layout sampleRoleLayout(PlateFormat format);

/// The first plate of the BCA (false) or ELISA (true) demo.
Plate demoPlate(bool elisa);
/// The quantitation of a demo plate under its own settings.
QuantResult demoQuantResult(bool elisa);

} // namespace kestrine::ui
