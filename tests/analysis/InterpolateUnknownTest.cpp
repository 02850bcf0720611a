/*
 * Checks how a sample's replicate signals become a concentration, and the trace that explains it
 * step by step. The path is fixed: mean, blank subtraction, inversion of the curve, dilution and,
 * when another display unit is asked for, conversion. A signal that can't be inverted or a
 * concentration outside the limits shortens the trace and gives a flag with a reason, while
 * unusable input throws. The tests start from one set of inputs on a straight line and change a
 * few fields each.
 */
#include "analysis/Quantitation.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrine {
namespace {

// The line y = 2x + 0.1: a signal y reads back as x = (y − 0.1)/2.
InterpolationInputs lineInputs()
{
    InterpolationInputs in;
    // The numbers used throughout: the mean is 0.6, less the blank 0.5, then (0.5 − 0.1) / 2 =
    // 0.2, and times 10 gives 2.
    in.replicateValues = {0.5, 0.7};
    in.wellLabels = std::vector<std::string>{"B5", "B6"};
    in.blankMean = 0.1;
    in.blankWellLabels = std::vector<std::string>{"A1", "A2"};
    // The inputs hold a pointer to the model, not a copy, so the model has to outlive them.
    in.model = &linearModel();
    // Slope first, then intercept. The intercept happens to equal the blank mean, but both are
    // subtracted, each in its own step.
    in.fitParams = {2, 0.1};
    in.dilutionFactor = 10;
    in.assayUnit = "\u00B5g/mL";
    in.calibratedRange = CalibratedRange{0, 10};
    in.lloq = 0.01;
    in.uloq = 10;
    return in;
}

// Collects the calculation texts in trace order, so index 3 is the dilution step when the trace is
// complete.
std::vector<std::string> substituted(const InterpolationResult& result)
{
    std::vector<std::string> texts;
    for (const TraceStep& step : result.trace) {
        texts.push_back(step.substituted);
    }
    return texts;
}

TEST(InterpolateUnknown, FullTraceInRange)
{
    const InterpolationResult r = interpolateUnknown(lineInputs());
    EXPECT_EQ(r.replicateStats.n, 2);
    EXPECT_DOUBLE_EQ(r.replicateStats.mean, 0.6);
    EXPECT_DOUBLE_EQ(r.blankCorrectedMean, 0.5);
    EXPECT_DOUBLE_EQ(*r.interpolatedAssayUnit, 0.2);
    EXPECT_DOUBLE_EQ(*r.finalConcentration, 2);
    EXPECT_EQ(r.displayUnit, "\u00B5g/mL");
    EXPECT_EQ(r.rangeFlag, "inRange");
    EXPECT_FALSE(r.extrapolated);
    EXPECT_FALSE(r.failureReason.has_value());

    // Stops the test here if the trace has another length, since the loop below indexes four
    // steps.
    ASSERT_EQ(r.trace.size(), 4u);
    struct Step {
        const char* label;
        const char* formula;
        const char* substituted;
        std::optional<std::string> unit;
    };
    // Signals and the undiluted concentration are written with four significant figures, the final
    // one with three, and the fit parameters and the dilution as plain numbers. The first two
    // steps have no unit because they still deal in signal.
    const Step steps[] = {
        {"Mean the replicates", "\u0233 = \u03A3y/n", "\u0233 = (0.5000 + 0.7000)/2 = 0.6000", std::nullopt},
        {"Subtract the blank", "y = \u0233 \u2212 blank", "y = 0.6000 \u2212 0.1000 = 0.5000", std::nullopt},
        {"Invert the calibration", "x = (y \u2212 b)/m", "x = (0.5000 \u2212 0.1) / 2 = 0.2000", "\u00B5g/mL"},
        {"Apply the dilution factor", "C = x \u00D7 dilution", "C = 0.2000 \u00D7 10 = 2.00", "\u00B5g/mL"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(steps[i].label);
        EXPECT_EQ(r.trace[i].label, steps[i].label);
        EXPECT_EQ(r.trace[i].formula, steps[i].formula);
        EXPECT_EQ(r.trace[i].substituted, steps[i].substituted);
        EXPECT_EQ(r.trace[i].unit, steps[i].unit);
    }
    // Inputs: each replicate with its well, the blank with the blank wells, y, the dilution.
    ASSERT_EQ(r.trace[0].inputs.size(), 2u);
    EXPECT_EQ(r.trace[0].inputs[1].label, "B6");
    EXPECT_EQ(r.trace[0].inputs[1].value, 0.7);
    EXPECT_EQ(r.trace[0].inputs[1].source, "B6");
    ASSERT_EQ(r.trace[1].inputs.size(), 1u);
    EXPECT_EQ(r.trace[1].inputs[0].label, "blank");
    EXPECT_EQ(r.trace[1].inputs[0].value, 0.1);
    // The blank enters as one value, its mean, and its wells are joined into one source text.
    EXPECT_EQ(r.trace[1].inputs[0].source, "A1, A2");
    EXPECT_EQ(r.trace[2].inputs[0].label, "y");
    // This y is the result of the step before and not a reading, so it names no well.
    EXPECT_FALSE(r.trace[2].inputs[0].source.has_value());
    EXPECT_EQ(r.trace[3].inputs[0].label, "dilution factor");
    EXPECT_EQ(r.trace[3].inputs[0].value, 10);
}

TEST(InterpolateUnknown, RangeFlagsAndExtrapolation)
{
    struct Case {
        const char* name;
        std::optional<double> lloq;
        std::optional<double> uloq;
        bool extrapolation;
        const char* flag;
        bool hasFinal;
        bool extrapolated;
        std::optional<std::string> reason;
        std::size_t steps;
    };
    // The limits apply to the concentration before dilution. With an LLOQ of 0.3 the value 0.2 is
    // below it, although the final 2 would not be. A withheld result has three steps because the
    // dilution is not carried out. With extrapolation allowed the flag stays, but the result is
    // given and the reason is dropped.
    const Case cases[] = {
        {"below LLOQ withheld", 0.3, 10, false, "belowLLOQ", false, false,
         "Concentration is below the lower limit of quantification.", 3},
        {"below LLOQ extrapolated", 0.3, 10, true, "belowLLOQ", true, true, std::nullopt, 4},
        {"above ULOQ withheld", 0.01, 0.1, false, "aboveULOQ", false, false,
         "Concentration is above the upper limit of quantification.", 3},
        {"above ULOQ extrapolated", 0.01, 0.1, true, "aboveULOQ", true, true, std::nullopt, 4},
        {"no limits given", std::nullopt, std::nullopt, false, "inRange", true, false, std::nullopt, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterpolationInputs in = lineInputs();
        in.lloq = c.lloq;
        in.uloq = c.uloq;
        in.extrapolationAllowed = c.extrapolation;
        const InterpolationResult r = interpolateUnknown(in);
        EXPECT_EQ(r.rangeFlag, c.flag);
        // The undiluted value is reported even when the final concentration is withheld.
        EXPECT_DOUBLE_EQ(*r.interpolatedAssayUnit, 0.2);
        EXPECT_EQ(r.finalConcentration.has_value(), c.hasFinal);
        EXPECT_EQ(r.extrapolated, c.extrapolated);
        EXPECT_EQ(r.failureReason, c.reason);
        EXPECT_EQ(r.trace.size(), c.steps);
    }
    // A concentration exactly on both limits is in range.
    InterpolationInputs in = lineInputs();
    // Takes the computed value instead of writing 0.2, since (0.5 − 0.1) / 2 may differ from it in
    // the last bit and would then fall just outside one of the limits.
    const double x = *interpolateUnknown(in).interpolatedAssayUnit;
    in.lloq = x;
    in.uloq = x;
    EXPECT_EQ(interpolateUnknown(in).rangeFlag, "inRange");
}

TEST(InterpolateUnknown, SignalTheCurveCannotInvert)
{
    InterpolationInputs in = lineInputs();
    // With a slope of zero the inversion would divide by zero. This gives a flag and a reason, not
    // an exception.
    in.fitParams = {0, 0.1};
    const InterpolationResult r = interpolateUnknown(in);
    EXPECT_EQ(r.rangeFlag, "noFit");
    EXPECT_FALSE(r.interpolatedAssayUnit.has_value());
    EXPECT_FALSE(r.finalConcentration.has_value());
    EXPECT_FALSE(r.extrapolated);
    EXPECT_EQ(r.failureReason,
              "The calibration line is flat (zero slope): no concentration corresponds to this signal.");
    // The mean and the blank subtraction are still shown; the trace ends where the inversion
    // fails.
    EXPECT_EQ(r.trace.size(), 2u);

    // Extrapolation does not rescue a signal outside a logistic curve's asymptotes.
    InterpolationInputs logistic = lineInputs();
    logistic.model = &fourPLModel();
    logistic.fitParams = {0.05, 1.2, 250, 3.5};
    logistic.replicateValues = {3.7};
    // Without a blank the signal stays 3.7, above the upper asymptote of 3.5. The first and the
    // last fit parameter are the asymptotes that the message names.
    logistic.blankMean = 0;
    logistic.extrapolationAllowed = true;
    const InterpolationResult above = interpolateUnknown(logistic);
    EXPECT_EQ(above.rangeFlag, "noFit");
    EXPECT_EQ(above.failureReason,
              "Signal is outside the fitted asymptotes (0.05 to 3.5); no concentration is defined here.");
}

TEST(InterpolateUnknown, UnitConversionStep)
{
    InterpolationInputs in = lineInputs();
    // Conversion is an extra fifth step after the dilution: 2 µg/mL becomes 2000 ng/mL. The final
    // concentration and its unit change together.
    in.displayUnit = "ng/mL";
    InterpolationResult r = interpolateUnknown(in);
    ASSERT_EQ(r.trace.size(), 5u);
    EXPECT_EQ(r.trace[4].label, "Convert units");
    EXPECT_EQ(r.trace[4].formula, "C[ng/mL] = convert(C[\u00B5g/mL])");
    EXPECT_EQ(r.trace[4].substituted, "C = 2000 ng/mL");
    EXPECT_EQ(r.trace[4].unit, "ng/mL");
    EXPECT_TRUE(r.trace[4].inputs.empty());
    EXPECT_DOUBLE_EQ(*r.finalConcentration, 2000);
    EXPECT_EQ(r.displayUnit, "ng/mL");

    in.displayUnit = "nM";
    in.molecularWeightGPerMol = 66500;
    r = interpolateUnknown(in);
    EXPECT_EQ(r.trace.back().substituted, "C = 30.1 nM"); // 2000 ng/mL × 1000 / 66500

    // Going from mass to molar units without a molecular weight throws; no unconverted number is
    // returned.
    in.molecularWeightGPerMol.reset();
    EXPECT_THROW_MSG(interpolateUnknown(in),
                     "Converting between \u00B5g/mL and nM requires a molecular weight (g/mol).");
    // The same unit needs no conversion step.
    in.displayUnit = "\u00B5g/mL";
    // The molecular weight is still unset here, so equal units also do without one.
    EXPECT_EQ(interpolateUnknown(in).trace.size(), 4u);
}

TEST(InterpolateUnknown, LabelsAndFailures)
{
    InterpolationInputs in = lineInputs();
    in.wellLabels.reset();
    in.blankWellLabels.reset();
    in.dilutionFactor = 2.5;
    const InterpolationResult r = interpolateUnknown(in);
    // Without well labels the replicates are numbered from 1, and no source is given.
    EXPECT_EQ(r.trace[0].inputs[0].label, "replicate 1");
    EXPECT_EQ(r.trace[0].inputs[1].label, "replicate 2");
    EXPECT_FALSE(r.trace[0].inputs[0].source.has_value());
    EXPECT_FALSE(r.trace[1].inputs[0].source.has_value());
    // The factor keeps its decimal, and the result still shows three significant figures: 0.2 ×
    // 2.5 = 0.500.
    EXPECT_EQ(substituted(r)[3], "C = 0.2000 \u00D7 2.5 = 0.500");

    in.replicateValues.clear();
    EXPECT_THROW_MSG(interpolateUnknown(in), "interpolateUnknown requires at least one replicate value.");
    // The NaN is caught when the first step's text is formatted, which is why the message names
    // the formatter.
    in.replicateValues = {std::numeric_limits<double>::quiet_NaN()};
    EXPECT_THROW_MSG(interpolateUnknown(in),
                     "formatSigFigs received NaN \u2014 a NaN must never reach the UI (docs/06 \u00A7Numerical "
                     "honesty rules).");
    // Each value is finite, but their sum exceeds the largest double, so the mean becomes infinite
    // and is refused as well.
    in.replicateValues = {1e308, 1e308};
    EXPECT_THROW_MSG(interpolateUnknown(in), "formatSigFigs received a non-finite value (Infinity).");
}

} // namespace
} // namespace kestrine
