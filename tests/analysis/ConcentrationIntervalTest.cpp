// The 95 % confidence interval of every concentration and the precision
// profile. The reference limits were worked out independently by
// tests/analysis/reference/interval_reference.py (its own covariance from the
// fitted points, t quantile by integrating the density, a dense scan of the
// band) from `kestrine-cli analyze --format json` of each demo.

#include "analysis/ConcentrationInterval.h"
#include "analysis/PrecisionProfile.h"
#include "analysis/Quantitation.h"
#include "model/DemoWorkbooks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrine {
namespace {

constexpr double kOpen = -1; // an open limit in the tables below

struct ReferenceCase {
    const char* demo;
    const char* model;
    const char* weighting;
    std::size_t unknown;
    double lower;
    double upper;
};

Workbook demoNamed(const std::string& name)
{
    DemoWorkbooks demos = buildDemoWorkbooks();
    return name == "bca" ? demos.bca : demos.elisa;
}

QuantResult analyseDemo(const std::string& name, const std::string& model, const std::string& weighting,
                        bool extrapolate = false, Plate* plateOut = nullptr)
{
    const Workbook demo = demoNamed(name);
    QuantConfig config = demo.analyses.at(0).config;
    config.modelId = model;
    config.weighting = weighting;
    config.extrapolationAllowed = extrapolate;
    const Plate& plate = plateOut ? *plateOut : demo.plates.at(0);
    return analyzeQuant(plate, config);
}

void expectLimit(const std::optional<double>& actual, double expected)
{
    if (expected == kOpen) {
        EXPECT_FALSE(actual.has_value());
        return;
    }
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(*actual, expected, 1e-7 * expected);
}

TEST(ConcentrationInterval, AgreesWithTheIndependentReference)
{
    const ReferenceCase cases[] = {
        // Closed-form line, dilution 10.
        {"bca", "linear", "none", 0, 4228.020202561848, 4298.5253691208},
        {"bca", "linear", "none", 2, 1427.0255908567344, 1502.2288604576902},
        // Closed-form quadratic under 1/x.
        {"bca", "quadratic", "1/x", 1, 8630.574966888176, 8917.493570870622},
        // Unweighted 4PL: the band reaches past the asymptotes at the ends.
        {"elisa", "fourPL", "none", 0, 90.75843078119865, 244.66711038384148},
        {"elisa", "fourPL", "none", 1, kOpen, 73.90205752895761},
        {"elisa", "fourPL", "none", 2, 342.47435384309824, kOpen},
        // Weighted 4PL and 5PL (1/y²).
        {"elisa", "fourPL", "1/y2", 0, 107.52131351503357, 270.80315976449435},
        {"elisa", "fourPL", "1/y2", 1, 30.98883093461677, 56.93808321017647},
        {"elisa", "fourPL", "1/y2", 2, 276.55564270888044, kOpen},
        {"elisa", "fivePL", "1/y2", 1, 28.891691865675554, 69.1501866668466},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.demo) + " " + c.model + " " + c.weighting + " #" + std::to_string(c.unknown));
        const QuantResult result = analyseDemo(c.demo, c.model, c.weighting);
        const InterpolationResult& interp = result.unknowns.at(c.unknown).interp;
        ASSERT_TRUE(interp.interval95.has_value());
        expectLimit(interp.interval95->lower, c.lower);
        expectLimit(interp.interval95->upper, c.upper);
        EXPECT_EQ(interp.interval95->note.has_value(), c.lower == kOpen || c.upper == kOpen);
        // The interval holds the reported concentration and closes the trace.
        EXPECT_LE(interp.interval95->lower.value_or(0), *interp.finalConcentration);
        EXPECT_GE(interp.interval95->upper.value_or(INFINITY), *interp.finalConcentration);
        EXPECT_EQ(interp.trace.back().label, "95 % confidence interval");
    }
}

/// The weighted ELISA fit with extra unknowns whose signals sit on the curve
/// at chosen concentrations, in free wells (columns 7 to 12).
struct ExtraUnknown {
    const char* name;
    double concentration;
    int replicates;
};

QuantResult elisaWithUnknowns(const std::vector<ExtraUnknown>& extras, bool extrapolate)
{
    const QuantResult base = analyseDemo("elisa", "fourPL", "1/y2");
    Plate plate = demoNamed("elisa").plates.at(0);
    int row = 0;
    for (const ExtraUnknown& extra : extras) {
        const double signal = fourPLModel().fn(extra.concentration, base.fit.params);
        for (int r = 0; r < extra.replicates; ++r) {
            const int well = row * 12 + 6 + r;
            WellSpec spec;
            spec.role = "unknown";
            spec.sampleId = extra.name;
            plate.layout.assignments[well] = spec;
            plate.reads[0].values[well] = signal;
        }
        ++row;
    }
    return analyseDemo("elisa", "fourPL", "1/y2", extrapolate, &plate);
}

const InterpolationResult& unknownNamed(const QuantResult& result, const std::string& name)
{
    for (const UnknownSample& unknown : result.unknowns) {
        if (unknown.sampleId == name) {
            return unknown.interp;
        }
    }
    throw std::runtime_error("no unknown " + name);
}

TEST(ConcentrationInterval, EdgeCases)
{
    struct Case {
        ExtraUnknown unknown;
        bool extrapolate;
        OpenLimit lower;
        OpenLimit upper;
    };
    const Case cases[] = {
        // Near the lower asymptote the band holds the signal all the way
        // down; the upper limit still falls among the standards.
        {{"near a", 0.5, 2}, true, OpenLimit::unbounded, OpenLimit::none},
        // Near the upper asymptote it holds it all the way up.
        {{"near d", 20000, 2}, true, OpenLimit::none, OpenLimit::unbounded},
        // Just inside the lowest standard: nothing bounds it from below.
        {{"just inside", 8, 2}, false, OpenLimit::unbounded, OpenLimit::none},
        // Just inside the highest standard the band flattens: unbounded above.
        {{"just below top", 990, 2}, false, OpenLimit::none, OpenLimit::unbounded},
        // Outside with extrapolation: reported, and both limits open.
        {{"extrapolated", 1500, 2}, true, OpenLimit::none, OpenLimit::unbounded},
        // One replicate and three.
        {{"n1", 150, 1}, false, OpenLimit::none, OpenLimit::none},
        {{"n3", 150, 3}, false, OpenLimit::none, OpenLimit::none},
    };
    std::vector<ExtraUnknown> extras;
    for (const Case& c : cases) {
        extras.push_back(c.unknown);
    }
    const QuantResult on = elisaWithUnknowns(extras, true);
    const QuantResult off = elisaWithUnknowns(extras, false);
    const CalibrationBand band(fourPLModel(), on.fit, on.calibratedRange);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unknown.name);
        const InterpolationResult& interp = unknownNamed(c.extrapolate ? on : off, c.unknown.name);
        ASSERT_TRUE(interp.interval95.has_value());
        const ConcentrationInterval& ci = *interp.interval95;
        EXPECT_TRUE(ci.computed);
        EXPECT_EQ(ci.lowerOpen, c.lower);
        EXPECT_EQ(ci.upperOpen, c.upper);
        EXPECT_EQ(ci.lower.has_value(), c.lower == OpenLimit::none);
        EXPECT_EQ(ci.upper.has_value(), c.upper == OpenLimit::none);
        // Where a limit is a number, the band meets the signal there.
        const int n = interp.replicateStats.n;
        for (const std::optional<double>& limit : {ci.lower, ci.upper}) {
            if (limit) {
                const BandInversion at = band.invert(interp.blankCorrectedMean, *limit, n);
                EXPECT_NEAR(std::fabs(fourPLModel().fn(*limit, on.fit.params) - interp.blankCorrectedMean),
                            at.halfWidthAtEstimate, 1e-9);
            }
        }
    }
    // More replicates, a narrower interval.
    const ConcentrationInterval& one = *unknownNamed(off, "n1").interval95;
    const ConcentrationInterval& three = *unknownNamed(off, "n3").interval95;
    EXPECT_LT(*one.lower, *three.lower);
    EXPECT_GT(*one.upper, *three.upper);
    // Withheld concentrations carry no interval.
    EXPECT_FALSE(unknownNamed(off, "near d").interval95.has_value());
    EXPECT_FALSE(unknownNamed(off, "extrapolated").interval95.has_value());
}

TEST(ConcentrationInterval, ClosedFormLineNearItsTop)
{
    // On a line the band always crosses: just inside the top standard the
    // upper limit is a real crossing past it, reported as open.
    Plate plate = demoNamed("bca").plates.at(0);
    const QuantResult base = analyseDemo("bca", "linear", "none");
    WellSpec spec;
    spec.role = "unknown";
    spec.sampleId = "top";
    plate.layout.assignments[95] = spec;
    plate.reads[0].values[95] = linearModel().fn(1999, base.fit.params) + base.blankMean;
    const QuantResult result = analyseDemo("bca", "linear", "none", false, &plate);
    const ConcentrationInterval& ci = *result.unknowns.back().interp.interval95;
    EXPECT_EQ(ci.upperOpen, OpenLimit::aboveHighest);
    EXPECT_EQ(ci.note, "The upper limit is above the highest standard.");
    ASSERT_TRUE(ci.lower.has_value());
    EXPECT_LT(*ci.lower, 1999);
    EXPECT_GT(*ci.lower, 1950);
}

TEST(ConcentrationInterval, ABandOverARangeOfNoWidthOrNearTheLargestDoubleIsBuiltAndEnds)
{
    // The analysis never hands these over; building the band must still end.
    const QuantResult result = analyseDemo("bca", "linear", "none", false);
    const CalibrationBand wide(linearModel(), result.fit, CalibratedRange{0, 1.7e308});
    EXPECT_FALSE(wide.unavailableReason().has_value());
    [[maybe_unused]] const CalibrationBand none(linearModel(), result.fit, CalibratedRange{5, 5});
}

TEST(ConcentrationInterval, NoIntervalAndWhy)
{
    // A signal beyond the asymptotes has no concentration and no interval.
    Plate plate = demoNamed("elisa").plates.at(0);
    WellSpec spec;
    spec.role = "unknown";
    spec.sampleId = "beyond";
    plate.layout.assignments[95] = spec;
    plate.reads[0].values[95] = 9.0;
    const QuantResult result = analyseDemo("elisa", "fourPL", "none", true, &plate);
    EXPECT_EQ(result.unknowns.back().interp.rangeFlag, rangeFlag::noFit);
    EXPECT_FALSE(result.unknowns.back().interp.interval95.has_value());

    // A fit that did not converge, or has no scatter to speak of, gives no band.
    FitResult fit = result.fit;
    fit.converged = false;
    EXPECT_EQ(CalibrationBand(fourPLModel(), fit, result.calibratedRange).unavailableReason(),
              "No interval: the fit did not converge.");
    fit = result.fit;
    fit.xs.resize(fit.params.size());
    EXPECT_EQ(CalibrationBand(fourPLModel(), fit, result.calibratedRange).unavailableReason(),
              "No interval: the fit has as many parameters as points, so its scatter is unknown.");
    fit = result.fit;
    fit.covariance.reset();
    EXPECT_EQ(CalibrationBand(fourPLModel(), fit, result.calibratedRange).unavailableReason(),
              "No interval: the fit's parameter covariance could not be computed.");

    // interpolateUnknown then reports the concentration with an interval that says why.
    fit.converged = false;
    const CalibrationBand band(fourPLModel(), fit, result.calibratedRange);
    InterpolationInputs in;
    in.replicateValues = {1.4, 1.5};
    in.model = &fourPLModel();
    in.fitParams = result.fit.params;
    in.assayUnit = "ng/mL";
    in.calibratedRange = result.calibratedRange;
    in.band = &band;
    const InterpolationResult interp = interpolateUnknown(in);
    ASSERT_TRUE(interp.finalConcentration.has_value());
    ASSERT_TRUE(interp.interval95.has_value());
    EXPECT_FALSE(interp.interval95->computed);
    EXPECT_EQ(interp.interval95->note, "No interval: the fit did not converge.");
    EXPECT_EQ(interp.trace.back().label, "Apply the dilution factor");
    EXPECT_EQ(intervalCellText(interp.interval95, "ng/mL"), "\u2014");
}

TEST(ConcentrationInterval, CellText)
{
    const auto interval = [](std::optional<double> lower, OpenLimit lowerOpen, std::optional<double> upper,
                             OpenLimit upperOpen) {
        ConcentrationInterval ci;
        ci.lower = lower;
        ci.lowerOpen = lowerOpen;
        ci.upper = upper;
        ci.upperOpen = upperOpen;
        return std::optional(ci);
    };
    const auto none = OpenLimit::none;
    EXPECT_EQ(intervalCellText(interval(412.34, none, 447.9, none), "ng/mL"), "412\u2013448 ng/mL");
    EXPECT_EQ(intervalCellText(interval({}, OpenLimit::belowLowest, 73.9, none), "ng/mL"), "< LLOQ\u201373.9 ng/mL");
    EXPECT_EQ(intervalCellText(interval({}, OpenLimit::unbounded, 73.9, none), "ng/mL"), "< LLOQ\u201373.9 ng/mL");
    EXPECT_EQ(intervalCellText(interval(342.4, none, {}, OpenLimit::unbounded), "ng/mL"), "342 ng/mL\u2013> ULOQ");
    EXPECT_EQ(intervalCellText(interval({}, OpenLimit::aboveHighest, {}, OpenLimit::unbounded), "ng/mL"),
              "> ULOQ\u2013> ULOQ");
    EXPECT_EQ(intervalCellText(std::nullopt, "ng/mL"), "\u2014");
}

TEST(ConcentrationInterval, CrossingsAgreeWithAFineScan)
{
    // Curves that test the search: a steep 4PL, and a 5PL whose variance
    // follows the standards' replicates (kinks at every standard). Each limit
    // must be where the band meets the signal, and the first such place
    // outward from the estimate, as a scan in steps of 1e-3 in ln x finds it.
    struct Curve {
        const char* name;
        const CalibrationModel& model;
        Vector params;
        const char* weighting;
    };
    const Curve curves[] = {
        {"steep 4PL", fourPLModel(), {0.05, 8, 120, 3.1}, weightingScheme::none},
        {"5PL, replicate variance", fivePLModel(), {0.08, 1.3, 90, 2.9, 0.6}, weightingScheme::replicateVariance},
    };
    for (const Curve& curve : curves) {
        SCOPED_TRACE(curve.name);
        FitResult fit;
        fit.params = curve.params;
        fit.converged = true;
        fit.weightingScheme = curve.weighting;
        for (double x = 10; x <= 1000; x *= 1.6) {
            fit.xs.push_back(x);
            fit.weights.push_back(1 / (0.5 + x / 400));
        }
        fit.chiSquare = 0.0004 * static_cast<double>(fit.xs.size());
        Matrix covariance(curve.params.size());
        for (std::size_t i = 0; i < curve.params.size(); ++i) {
            covariance.at(i, i) = 1e-4 * (1 + curve.params[i] * curve.params[i]) * 1e-2;
        }
        covariance.at(0, 3) = covariance.at(3, 0) = -2e-6;
        fit.covariance = covariance;
        const CalibratedRange range{fit.xs.front(), fit.xs.back()};
        const CalibrationBand band(curve.model, fit, range);
        ASSERT_TRUE(band.available());
        // The band written out afresh: t·√(s²·v(x)/n + ∇fᵀC∇f), v = 1/w
        // linear between the standards and held at the ends.
        const double t = band.tQuantile();
        const double s2 = fit.chiSquare / static_cast<double>(fit.xs.size() - curve.params.size());
        const auto excessAt = [&](double x, double y, int n) {
            double v = 1;
            if (curve.weighting == std::string(weightingScheme::replicateVariance)) {
                std::size_t k = 0;
                while (k < fit.xs.size() && fit.xs[k] < x) {
                    ++k;
                }
                const auto inverseWeight = [&](std::size_t i) { return 1 / fit.weights[i]; };
                v = k == 0               ? inverseWeight(0)
                    : k == fit.xs.size() ? inverseWeight(k - 1)
                                         : inverseWeight(k - 1)
                                               + (x - fit.xs[k - 1]) / (fit.xs[k] - fit.xs[k - 1])
                                                     * (inverseWeight(k) - inverseWeight(k - 1));
            }
            const Vector g = curve.model.jacobian(x, curve.params);
            const Vector cg = matVec(covariance, g);
            double meanVariance = 0;
            for (std::size_t i = 0; i < g.size(); ++i) {
                meanVariance += g[i] * cg[i];
            }
            return std::fabs(curve.model.fn(x, curve.params) - y) - t * std::sqrt(s2 * v / n + meanVariance);
        };
        for (double xHat = 12; xHat < 900; xHat *= 1.37) {
            for (int n : {1, 3}) {
                const double y = curve.model.fn(xHat, curve.params);
                const BandInversion inversion = band.invert(y, xHat, n);
                ASSERT_TRUE(inversion.defined);
                for (const auto& [crossing, direction] :
                     {std::pair{inversion.lower, -1.0}, std::pair{inversion.upper, 1.0}}) {
                    std::optional<double> scanned;
                    for (double u = std::log(xHat); std::fabs(u - std::log(xHat)) < 6; u += direction * 1e-3) {
                        if (excessAt(std::exp(u), y, n) > 0) {
                            scanned = std::exp(u);
                            break;
                        }
                    }
                    ASSERT_EQ(crossing.at.has_value(), scanned.has_value()) << xHat << " n " << n;
                    if (scanned) {
                        EXPECT_NEAR(*crossing.at, *scanned, 1.01e-3 * *scanned) << xHat << " n " << n;
                        EXPECT_NEAR(excessAt(*crossing.at, y, n), 0, 1e-9) << xHat << " n " << n;
                    }
                }
            }
        }
    }
}

TEST(PrecisionProfile, SpacingAndRange)
{
    // The logistic profile is log-spaced across the standards.
    const QuantResult elisa = analyseDemo("elisa", "fourPL", "none");
    ASSERT_TRUE(elisa.precisionProfile.has_value());
    const PrecisionProfile& profile = *elisa.precisionProfile;
    ASSERT_EQ(profile.points.size(), 60u);
    EXPECT_EQ(profile.points.front().x, 7.8125);
    EXPECT_EQ(profile.points.back().x, 1000);
    EXPECT_NEAR(profile.points[1].x / profile.points[0].x, profile.points[59].x / profile.points[58].x, 1e-9);
    // Pinned: 2 replicates, at or under 20 % from 100 to 316 ng/mL.
    EXPECT_EQ(profile.replicates, 2);
    EXPECT_NEAR(*profile.low, 99.99266653484283, 1e-9);
    EXPECT_NEAR(*profile.high, 316.21617057772806, 1e-9);
    for (const PrecisionProfilePoint& point : profile.points) {
        const bool inside = point.x >= *profile.low && point.x <= *profile.high;
        EXPECT_EQ(inside, point.cvPercent && *point.cvPercent <= 20) << point.x;
    }

    // The line's profile is evenly spaced from the zero calibrator, which has no %CV.
    const QuantResult bca = analyseDemo("bca", "linear", "none");
    const PrecisionProfile& line = *bca.precisionProfile;
    EXPECT_EQ(line.replicates, 3);
    EXPECT_EQ(line.points.front().x, 0);
    EXPECT_FALSE(line.points.front().cvPercent.has_value());
    EXPECT_NEAR(line.points[2].x - line.points[1].x, 2000.0 / 59, 1e-9);
    EXPECT_NEAR(*line.low, 2000.0 / 59, 1e-9);
    EXPECT_EQ(*line.high, 2000);
}

TEST(PrecisionProfile, UsualReplicateCount)
{
    EXPECT_EQ(usualReplicateCount({}), 1);
    EXPECT_EQ(usualReplicateCount({2, 2, 3}), 2);
    EXPECT_EQ(usualReplicateCount({3, 2}), 2);
    EXPECT_EQ(usualReplicateCount({4, 3, 3, 4, 4}), 4);
}

} // namespace
} // namespace kestrine
