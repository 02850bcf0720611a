#pragma once
// The calibration chart: standard points, fitted curve and prediction band
// of one quantitation, drawn at a logical size (460 × 320 by default) and
// scaled down to the width available. The painting is shared with the
// report, which hands its printer's painter to paint() so the PDF gets
// vectors and real text.

#include "ui/chart/ChartModel.h"
#include "ui/theme/Theme.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace kestrine::ui {

class PointTarget;

/// The theme colours the chart draws with.
struct ChartColors {
    QColor signal, lineStrong, ink, inkMuted, inkFaint, canvas, danger;

    /// The values of one mode (printing may want the light ones).
    static ChartColors forMode(bool dark);
    static ChartColors fromTheme(const Theme& theme);
};

/// What a chart on screen keeps from paint to paint so a new result costs
/// little more than its curve: the band is mixed onto the known backdrop
/// once, so its pixels are written rather than blended; one standard point
/// is drawn once and stamped at each point; each tick label and title is
/// shaped once and kept. Printing goes without, so the PDF keeps its
/// vectors and real text.
struct ChartRaster {
    QColor backdrop; ///< the opaque colour the chart is painted on
    QPixmap dot;     ///< an included point at the last scale and colour
    QColor dotColor;
    double dotScale = 0;                    ///< drawing scale × device-pixel ratio of `dot`
    QHash<QString, QStaticText> tickTexts;  ///< in the tick font
    QHash<QString, QStaticText> titleTexts; ///< in the title font
};

/// The tick labels' and the axis titles' fonts.
QFont chartTickFont();
QFont chartTitleFont();

/// Where the y-axis title's baseline runs: 12 from the left edge, or as far
/// left as the drawing allows when a tick label beside the title would
/// reach into it (a label such as "0.500" is wider than the margin keeps
/// clear).
double yTitleBaselineX(const ChartData& data);

class CalibrationChart : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationChart(QWidget* parent = nullptr);

    void setResult(const QuantResult& result);
    /// The same without a copy of the result (an analysis outcome's, shared).
    void setResult(std::shared_ptr<const QuantResult> result);
    void clearResult();
    /// The drawing's own size in drawing units (the report uses 520 × 320).
    void setLogicalSize(double width, double height);
    const std::optional<ChartData>& data() const { return m_data; }
    /// The drawing scale: 1 at the logical size, less when narrower.
    double scale() const;

    /// Paints a chart into `target` (scaled uniformly to fit, top-left aligned)
    /// on any painter: widget, image, printer.
    static void paint(QPainter& painter, const QRectF& target, const ChartData& data, const ChartColors& colors,
                      ChartRaster* raster = nullptr);
    static void paint(QPainter& painter, const QRectF& target, const ChartData& data, const Theme& theme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placePointTargets();

    std::shared_ptr<const QuantResult> m_result; ///< shared, never copied per change
    std::optional<ChartData> m_data;
    double m_width = kChartDefaultWidth;
    double m_height = kChartDefaultHeight;
    std::vector<PointTarget*> m_pointTargets;
    ChartRaster m_raster;
};

} // namespace kestrine::ui
