#pragma once
// Everything the calibration chart draws, worked out from one quantitation
// result in the chart's own drawing units: axes, ticks, band, curve and
// standard points. The painter only turns this into strokes and text.

#include "analysis/QuantResult.h"

#include <string>
#include <vector>

namespace kestrine::ui {

inline constexpr double kChartMarginTop = 12;
inline constexpr double kChartMarginRight = 16;
inline constexpr double kChartMarginBottom = 40;
inline constexpr double kChartMarginLeft = 52;
inline constexpr double kChartDefaultWidth = 460;
inline constexpr double kChartDefaultHeight = 320;
inline constexpr double kChartPointRadius = 3.5;

struct ChartXY {
    double x = 0;
    double y = 0;
    bool operator==(const ChartXY&) const = default;
};

struct ChartTick {
    double value = 0;
    double position = 0; ///< x for the x axis, y for the y axis
    std::string label;
};

struct ChartPoint {
    double concentration = 0;
    double signal = 0;
    ChartXY at; ///< drawing position
    std::string level;
    bool excluded = false;
    bool excludedWell = false; ///< one well the user left out, drawn as a cross so a level's point shows through
    std::string tooltip;
};

struct ChartData {
    double width = kChartDefaultWidth;
    double height = kChartDefaultHeight;
    double plotLeft = kChartMarginLeft;
    double plotTop = kChartMarginTop;
    double plotRight = 0;
    double plotBottom = 0;

    bool logX = false;
    double xDomain0 = 0, xDomain1 = 1;
    double yLo = 0, yHi = 0;           ///< unpadded extent
    double yDomain0 = 0, yDomain1 = 1; ///< padded

    std::vector<ChartTick> xTicks;
    std::vector<ChartTick> yTicks;
    std::vector<ChartXY> band;  ///< closed outline; empty when no band is drawn
    std::vector<ChartXY> curve; ///< rounded to 2 decimals
    bool dashed = false;        ///< the fit did not converge
    std::vector<ChartPoint> points;

    std::string xTitle;
    std::string yTitle = "Signal (blank-corrected)";
    std::string accessibleName;
};

/// A point the chart marks as excluded besides the result's standards: a
/// standard well left out of the analysis.
struct ChartExcludedWell {
    std::string level;
    std::string wellLabel;
    double concentration = 0;
    double signal = 0;
};

/// The chart of a result at a logical size. Non-finite numbers are left out
/// rather than drawn. Excluded wells follow the standards as excluded points
/// ("STD4 D1: 125 ng/mL (excluded)") marked as crosses, and widen the axes to
/// show them.
ChartData buildChartData(const QuantResult& result, double width = kChartDefaultWidth,
                         double height = kChartDefaultHeight, const std::vector<ChartExcludedWell>& excludedWells = {});

/// "Standard curve, fourPL model, R² 0.9987".
std::string chartAccessibleName(const QuantResult& result);

} // namespace kestrine::ui
