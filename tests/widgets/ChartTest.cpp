/*
 * Checks the calibration chart in three layers: scales and tick choice, the drawing data built
 * from a quantification result, and the widget and shared painter that turn this data into pixels
 * or PDF content. Hand-made results go through buildChartData, so the expected positions, labels
 * and domains can be worked out on paper. The painting tests use the demo result instead, and the
 * title test measures with the chart's own fonts.
 */
#include "support/TestSupport.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/chart/ChartScales.h"
#include "ui/platemap/WidgetGallery.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrine;
using namespace kestrine::ui;

namespace {

// Builds a converged result whose curve runs exactly through the given standards, named STD1, STD2
// and so on in order. The standards should come in rising concentration, because the last one sets
// the upper end of the calibrated range; an empty list sets it to 0.
QuantResult resultWith(const std::string& model, std::vector<std::pair<double, double>> standards, double rangeLow)
{
    QuantResult r;
    r.modelId = model;
    r.assayUnit = "µg/mL";
    r.fit.converged = true;
    r.confidence.rSquared = 0.99871;
    r.calibratedRange = {rangeLow, standards.empty() ? 0 : standards.back().first};
    int level = 1;
    for (const auto& [x, y] : standards) {
        StandardLevelResult s;
        s.level = "STD" + std::to_string(level++);
        s.concentration = x;
        s.blankCorrectedSignal = y;
        r.standards.push_back(s);
        r.curve.push_back({x, y});
    }
    return r;
}

// Keeps just the tick values, so that a whole axis can be compared with one list.
std::vector<double> values(const std::vector<ChartTick>& ticks)
{
    std::vector<double> out;
    for (const ChartTick& t : ticks) {
        out.push_back(t.value);
    }
    return out;
}

} // namespace

TEST(ChartScales, LinearAndLog)
{
    // The domain 0 to 2000 maps onto positions 52 to 444, so 1000 lands at 52 + 392 / 2 = 248.
    const LinearScale lin{0, 2000, 52, 444};
    EXPECT_DOUBLE_EQ(lin(0), 52);
    EXPECT_DOUBLE_EQ(lin(1000), 248);
    // With equal domain ends there is no span to divide by, so any input gives the start of the
    // range; the log scale below keeps the same rule.
    EXPECT_DOUBLE_EQ((LinearScale{5, 5, 10, 20})(123), 10);
    const LogScale log{1, 100, 0, 200};
    // 10 is half way from 1 to 100 in powers of ten, hence half of 200.
    EXPECT_DOUBLE_EQ(log(10), 100);
    EXPECT_DOUBLE_EQ(log(100), 200);
    EXPECT_DOUBLE_EQ((LogScale{7, 7, 3, 9})(1000), 3);
}

TEST(ChartScales, NiceTicks)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double lo, hi;
        std::vector<double> ticks;
    };
    // The expected steps are the span divided by 5, taken down to 1, 2 or 5 times a power of ten:
    // 2000 / 5 = 400 gives 200 and so 11 ticks, and 7 / 5 = 1.4 gives 1. The requested 5 is
    // therefore no upper bound. Ticks are multiples of the step inside the range, which is why
    // 0.05 to 1.9 starts at 0.2.
    const Case cases[] = {
        {"0 to 2000", 0, 2000, {0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000}},
        {"0.05 to 1.9", 0.05, 1.9, {0.2, 0.4, 0.6, 0.8, 1, 1.2, 1.4, 1.6, 1.8}},
        {"ratio of 5 or more", 0, 25, {0, 5, 10, 15, 20, 25}},
        {"ratio below 2", 0, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"negative span", -0.3, 0.3, {-0.2, -0.1, 0, 0.1, 0.2, 0.3}}, // -0.3 / 0.1 rounds to just above -3
        {"equal ends", 0.5, 0.5, {0.5}},
        {"not finite", kNaN, 1, {kNaN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> got = niceTicks(c.lo, c.hi, 5);
        ASSERT_EQ(got.size(), c.ticks.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // NaN does not compare equal even to itself, so it needs its own check.
            if (std::isnan(c.ticks[i])) {
                EXPECT_TRUE(std::isnan(got[i]));
            } else {
                EXPECT_EQ(got[i], c.ticks[i]) << i; // exact after the 10-decimal rounding
            }
        }
    }
    // Spans a double cannot step through stay bounded.
    EXPECT_LE(niceTicks(1e20, 1e20 + 1e5, 5).size(), 1000u);
    // This span exceeds the largest double and overflows to infinity, so no step can be derived
    // and a single tick is left.
    EXPECT_EQ(niceTicks(-1.7e308, 1.7e308, 5).size(), 1u);
}

TEST(ChartScales, DecadeTicks)
{
    EXPECT_EQ(decadeTicks(0.5, 200), (std::vector<double>{1, 10, 100}));
    EXPECT_EQ(decadeTicks(1, 1000), (std::vector<double>{1, 10, 100, 1000}));
    // 100 lies slightly beyond 99.95 and still counts, so a decade that just misses the end of the
    // range keeps its tick.
    EXPECT_EQ(decadeTicks(0.9995, 99.95), (std::vector<double>{1, 10, 100}));
    // No power of ten lies between 2 and 9, so an empty list is a valid answer here too.
    EXPECT_EQ(decadeTicks(2, 9), (std::vector<double>{}));
    // Zero and negative lower ends have no logarithm and give no ticks.
    EXPECT_TRUE(decadeTicks(0, 100).empty());
    EXPECT_TRUE(decadeTicks(-1, 100).empty());
}

TEST(ChartData, LogAxisForLogisticModelsWithPositiveRange)
{
    // The lowest and highest standards, 0.5 and 200, become the plot edges, and the decades
    // between them are 1, 10 and 100.
    const QuantResult r = resultWith("fourPL", {{0.5, 0.1}, {5, 0.6}, {50, 1.5}, {200, 2.0}}, 0.5);
    const ChartData d = buildChartData(r);
    EXPECT_TRUE(d.logX);
    EXPECT_EQ(values(d.xTicks), (std::vector<double>{1, 10, 100}));
    EXPECT_EQ(d.xTicks[0].label, "1.00");
    EXPECT_EQ(d.xTitle, "Concentration (µg/mL) — log scale");
    EXPECT_DOUBLE_EQ(d.points.front().at.x, d.plotLeft);
    EXPECT_DOUBLE_EQ(d.points.back().at.x, d.plotRight);
    EXPECT_EQ(d.accessibleName, "Standard curve, fourPL model, R² 0.9987");
    // Without a size argument the drawing is 460 by 320, with margins of 16 on the right and 40 at
    // the bottom.
    EXPECT_DOUBLE_EQ(d.plotRight, 460 - 16);
    EXPECT_DOUBLE_EQ(d.plotBottom, 320 - 40);
}

TEST(ChartData, ZeroStandardGivesALinearAxisFromZero)
{
    // A logistic model would get a log axis, but a standard at 0 has no place on one. The axis
    // turns linear and all three points stay visible.
    const QuantResult r = resultWith("fourPL", {{0, 0.05}, {10, 0.5}, {100, 1.8}}, 0);
    const ChartData d = buildChartData(r);
    EXPECT_FALSE(d.logX);
    EXPECT_EQ(d.xDomain0, 0);
    EXPECT_EQ(d.xTicks.front().label, "0.00");
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_DOUBLE_EQ(d.points.front().at.x, d.plotLeft);
    EXPECT_EQ(d.xTitle, "Concentration (µg/mL)");
}

TEST(ChartData, LinearResultTicksAndDomain)
{
    // The lowest standard is 25, yet the linear axis starts at 0.
    const QuantResult r = resultWith("linear", {{25, 0.05}, {500, 0.4}, {2000, 1.6}}, 25);
    const ChartData d = buildChartData(r);
    EXPECT_FALSE(d.logX);
    EXPECT_EQ(values(d.xTicks), (std::vector<double>{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000}));
    EXPECT_DOUBLE_EQ(d.xDomain0, 0);
    // A linear model never gets a log axis, even over a positive range.
    EXPECT_FALSE(buildChartData(resultWith("quadratic", {{1, 1}, {10, 2}}, 1)).logX);
}

TEST(ChartData, FlatValuesArePaddedByOne)
{
    // All values are 0.7, which would leave the y axis without height. One unit on either side
    // gives -0.3 to 1.7, while the single tick still comes from the unpadded value.
    QuantResult r = resultWith("linear", {{1, 0.7}, {2, 0.7}, {3, 0.7}}, 1);
    r.band = std::vector<BandPoint>{{1, 0.7, 0.7, 0.7}, {3, 0.7, 0.7, 0.7}};
    const ChartData d = buildChartData(r);
    EXPECT_DOUBLE_EQ(d.yDomain0, -0.3);
    EXPECT_DOUBLE_EQ(d.yDomain1, 1.7);
    ASSERT_EQ(d.yTicks.size(), 1u);
    EXPECT_EQ(d.yTicks[0].label, "0.700");
}

TEST(ChartData, BandCurveAndExcludedPoints)
{
    QuantResult r = resultWith("fivePL", {{1, 0.1}, {10, 1.0}, {100, 2.0}}, 1);
    EXPECT_TRUE(buildChartData(r).band.empty()) << "no band";
    r.band = std::vector<BandPoint>{{10, 1, 0.8, 1.2}};
    // One point encloses no area, so the band is dropped as if there were none.
    EXPECT_TRUE(buildChartData(r).band.empty()) << "a one-point band";
    r.band = std::vector<BandPoint>{{0, 0, -1, 1}, {1, 0.1, 0, 0.2}, {10, 1, 0.8, 1.2}, {100, 2, 1.7, 2.6}};
    r.curve.insert(r.curve.begin(), CurvePoint{0, 0});
    // A fit that has not converged is what makes the curve dashed.
    r.fit.converged = false;
    // The index counts from 0, so 1 marks STD2 and not STD1.
    r.fit.excludedPoints = {{1, "excluded"}};
    const ChartData d = buildChartData(r);
    // On a log axis the x = 0 entries are left out: 3 upper + 3 lower corners.
    ASSERT_EQ(d.band.size(), 6u);
    // The outline follows the upper edge to the right and returns along the lower one, so both its
    // first and its last corner lie on the left plot edge.
    EXPECT_DOUBLE_EQ(d.band.front().x, d.plotLeft);
    EXPECT_DOUBLE_EQ(d.band.back().x, d.plotLeft);
    EXPECT_LT(d.band.front().y, d.band.back().y); // upper edge first (higher up)
    EXPECT_EQ(d.curve.size(), 3u);
    EXPECT_TRUE(d.dashed);
    // Every band and curve value extends the y extent, drawn or not.
    EXPECT_DOUBLE_EQ(d.yHi, 2.6);
    EXPECT_DOUBLE_EQ(d.yLo, -1);
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_FALSE(d.points[0].excluded);
    EXPECT_TRUE(d.points[1].excluded);
    EXPECT_EQ(d.points[0].tooltip, "STD1: 1.00 µg/mL");
    EXPECT_EQ(d.points[1].tooltip, "STD2: 10.0 µg/mL (excluded)");
    // Curve positions are rounded to hundredths.
    for (const ChartXY& p : d.curve) {
        EXPECT_DOUBLE_EQ(p.x, std::round(p.x * 100) / 100);
    }
}

TEST(ChartData, NonFiniteNumbersAreLeftOut)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The NaN signal removes the second standard from both points and curve, and the infinite
    // curve value added next is dropped as well, so two of each remain. Neither may reach the y
    // extent, whose top stays at 2.0.
    QuantResult r = resultWith("linear", {{0, 0.1}, {10, kNaN}, {20, 2.0}}, 0);
    r.curve.push_back({30, std::numeric_limits<double>::infinity()});
    r.confidence.rSquared = kNaN;
    const ChartData d = buildChartData(r);
    EXPECT_EQ(d.points.size(), 2u);
    EXPECT_EQ(d.curve.size(), 2u);
    EXPECT_DOUBLE_EQ(d.yHi, 2.0);
    EXPECT_EQ(d.accessibleName, "Standard curve, linear model, R² —");
}

TEST(CalibrationChartWidget, NameScaleTooltipsAndPainting)
{
    CalibrationChart chart;
    chart.setResult(demoQuantResult(true));
    EXPECT_TRUE(chart.accessibleName().startsWith(QStringLiteral("Standard curve, fourPL model, R² 0.9")));
    EXPECT_EQ(chart.sizeHint(), QSize(460, 320));
    // The height follows the 460 to 320 shape, so 230 gives 160; past the natural width it stops
    // at 320 and does not grow further.
    EXPECT_EQ(chart.heightForWidth(230), 160);
    EXPECT_EQ(chart.heightForWidth(900), 320);
    chart.resize(230, 160);
    EXPECT_DOUBLE_EQ(chart.scale(), 0.5);

    // One hover target per standard point, named by its tooltip.
    const auto& points = chart.data()->points;
    // Counts each pair of child widget and point with equal text, so the sum matches the number of
    // points only while the tooltips differ from one another.
    int named = 0;
    for (const QWidget* child : chart.findChildren<QWidget*>()) {
        for (const ChartPoint& p : points) {
            named += child->accessibleName() == QString::fromStdString(p.tooltip) ? 1 : 0;
        }
    }
    EXPECT_EQ(named, static_cast<int>(points.size()));

    // The shared painter draws the same picture at any size.
    QImage image(520, 320, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn or
    // counted.
    image.fill(Qt::white);
    QPainter p(&image);
    CalibrationChart::paint(p, QRectF(0, 0, 520, 320), buildChartData(demoQuantResult(true), 520, 320),
                            ChartColors::forMode(false));
    p.end();
    const QColor signal(QStringLiteral("#0d7c74"));
    int signalPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds up the differences of the three channels. A pixel off by 10 in each gives 30
            // and still counts, which takes in curve edges slightly blended with the background.
            signalPixels += std::abs(c.red() - signal.red()) + std::abs(c.green() - signal.green())
                                        + std::abs(c.blue() - signal.blue())
                                    < 40
                                ? 1
                                : 0;
        }
    }
    EXPECT_GT(signalPixels, 200); // the curve
}

TEST(CalibrationChartWidget, PrintsAsVectorsWithRealText)
{
    // The report prints through the shared painter: the PDF must carry text
    // and paths, never a picture of the widget.
    const auto dir = kestrine::test::makeTempDir("chart-pdf");
    const QString path = QString::fromStdString((dir / "chart.pdf").string());
    {
        // The block ends before the file is read, because the PDF is complete only once painting
        // has ended. The painter is declared after the writer and is therefore destroyed first,
        // while its device still exists.
        QPdfWriter pdf(path);
        pdf.setResolution(1200);
        QPainter p(&pdf);
        // The chart is laid out at 96 units to the inch, so at 1200 dots each unit becomes 12.5
        // device units.
        p.scale(pdf.resolution() / 96.0, pdf.resolution() / 96.0);
        CalibrationChart::paint(p, QRectF(0, 0, 520, 320), buildChartData(demoQuantResult(true), 520, 320),
                                ChartColors::forMode(false));
    }
    const std::string bytes = kestrine::test::readFileBytes(dir / "chart.pdf");
    // A font object together with a ToUnicode map shows that the labels are stored as characters
    // and can be searched and copied.
    EXPECT_NE(bytes.find("/Type /Font"), std::string::npos);
    EXPECT_NE(bytes.find("/ToUnicode"), std::string::npos);
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_LT(bytes.size(), 200000u);
}

// The y-axis title keeps clear of the tick labels beside it: at 12 from the
// left edge while they leave room, moved left (never out of the drawing)
// when a label such as "0.500" reaches towards it.
TEST(CalibrationChartWidget, TheYTitleKeepsClearOfTheTickLabels)
{
    const QFontMetricsF title(chartTitleFont());
    const QFontMetricsF ticks(chartTickFont());
    // Returns the smallest horizontal gap between the title and the tick labels beside it. The
    // title is turned on its side, so the top and bottom of its glyph box act as left and right
    // distances from the baseline x.
    const auto clearance = [&](const ChartData& d) {
        const double x = yTitleBaselineX(d);
        const QRectF glyphs = title.tightBoundingRect(QString::fromStdString(d.yTitle));
        const double half = title.horizontalAdvance(QString::fromStdString(d.yTitle)) / 2;
        const double middle = (d.plotTop + d.plotBottom) / 2;
        // Stays this large when no label stands beside the title, which then counts as clear.
        double gap = 1e9;
        for (const ChartTick& t : d.yTicks) {
            // Only labels whose height overlaps the title's length around the middle of the plot
            // can collide with it.
            if (t.position + ticks.descent() >= middle - half && t.position - ticks.ascent() <= middle + half) {
                // Labels end 8 units left of the plot, so the widest one reaches furthest towards
                // the title.
                const double left = d.plotLeft - 8 - ticks.horizontalAdvance(QString::fromStdString(t.label));
                gap = std::min(gap, left - (x + glyphs.bottom()));
            }
        }
        EXPECT_GE(x + glyphs.top(), -1e-9) << "out of the drawing";
        return gap;
    };
    // Labels −0.500 … 3.00 in steps of 0.500, as the ELISA demo's band
    // gives them: "0.500" stands beside the title.
    const ChartData wide = buildChartData(resultWith("linear", {{0, -0.55}, {1000, 3.1}}, 0), 520, 320);
    // Makes sure the label that crowds the title is really there; without it the clearance check
    // would prove nothing.
    ASSERT_NE(
        std::find_if(wide.yTicks.begin(), wide.yTicks.end(), [](const ChartTick& t) { return t.label == "0.500"; }),
        wide.yTicks.end());
    EXPECT_GE(clearance(wide), 2 - 1e-9);
    EXPECT_LT(yTitleBaselineX(wide), 12);
    // Short labels leave the title where it always stands.
    const ChartData narrow = buildChartData(resultWith("linear", {{0, 0}, {1000, 80}}, 0), 520, 320);
    // Compared exactly: with short labels the position must be the plain default and not a
    // computed value close to it.
    EXPECT_EQ(yTitleBaselineX(narrow), 12);
    EXPECT_GE(clearance(narrow), 0);
}

// A standard well left out of the analysis is drawn hollow like an excluded
// point, named in its tooltip, and the axes reach it.
TEST(ChartData, ExcludedWellsAreMarkedAndInRange)
{
    const QuantResult r = resultWith("linear", {{0, 0.05}, {100, 1.0}, {200, 2.0}}, 0);
    const ChartData plain = buildChartData(r, 520, 320);
    // The second well has a negative concentration and belongs to a level with no standard in the
    // result; it must still be drawn.
    const ChartData d = buildChartData(r, 520, 320, {{"STD2", "D1", 100, 3.1}, {"STD9", "H1", -5, 1}});
    ASSERT_EQ(d.points.size(), plain.points.size() + 2);
    // Excluded wells are appended after the standards' own points, so the first of them sits at
    // the old point count.
    const ChartPoint& p = d.points[plain.points.size()];
    EXPECT_TRUE(p.excluded);
    EXPECT_TRUE(p.excludedWell);
    EXPECT_FALSE(plain.points[1].excludedWell);
    // The well name follows the level, so the tooltip tells this single well from the level's own
    // point.
    EXPECT_EQ(p.tooltip, "STD2 D1: 100 \u00B5g/mL (excluded)");
    EXPECT_EQ(plain.yHi, 2.0);
    // The excluded signal of 3.1 raises the top of the y extent from 2.0, which keeps the point
    // inside the plot.
    EXPECT_EQ(d.yHi, 3.1);
    EXPECT_GE(p.at.y, d.plotTop);
    // A negative concentration on the linear axis widens it to the left.
    EXPECT_EQ(d.xDomain0, -5);
}
