#include "analysis/PlateDefaults.h"
#include "analysis/Qpcr.h"

#include "analysis/InstrumentAgreement.h"
#include "analysis/PlateSignal.h"
#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "analysis/ResultCells.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrine {
namespace {

// 100 % efficient: Ct = m·log₁₀ q + 35 with m = −1/log₁₀ 2.
constexpr double kSlope = -3.321928094887362;

Read readOf(const char* id, const char* label, const char* kind = "endpoint")
{
    Read read;
    read.id = id;
    read.label = label;
    read.kind = kind;
    read.values.assign(96, std::nullopt);
    return read;
}

int at(const char* well)
{
    return labelToIndex(well, 96);
}

// A QuantStudio plate: a raw fluorescence frame first, then the CT read.
// Standards 10 … 100000 in duplicate, ±0.05 about the line, each well its own
// level as the export's layout gives them; a standard at 0 (C6); unknown U1
// in A1, A2 at CT 25.0 and 25.1.
Plate qpcrPlate()
{
    Plate plate;
    plate.id = "p";
    plate.name = "GAPDH";
    plate.source.parserId = "quantstudio";
    plate.reads = {readOf("frame", "x1-m1 (Cycle 1)", "kinetic"), readOf("ct", "CT")};
    Read& ct = plate.reads[1];
    const char* wells[][2] = {{"B1", "B2"}, {"B3", "B4"}, {"B5", "B6"}, {"B7", "B8"}, {"B9", "B10"}};
    for (int k = 0; k < 5; ++k) {
        const double q = std::pow(10.0, k + 1);
        for (int r = 0; r < 2; ++r) {
            const int well = at(wells[k][r]);
            ct.values[static_cast<size_t>(well)] = kSlope * (k + 1) + 35 + (r == 0 ? -0.05 : 0.05);
            plate.reads[0].values[static_cast<size_t>(well)] = 1000.0 + well;
            WellSpec spec;
            spec.role = "standard";
            spec.concentration = q;
            plate.layout.assignments[well] = spec;
        }
    }
    WellSpec zero;
    zero.role = "standard";
    zero.concentration = 0;
    plate.layout.assignments[at("C6")] = zero;
    ct.values[static_cast<size_t>(at("C6"))] = 38.5;
    for (const auto& [well, value] : {std::pair{"A1", 25.0}, std::pair{"A2", 25.1}}) {
        WellSpec spec;
        spec.role = "unknown";
        spec.sampleId = "U1";
        plate.layout.assignments[at(well)] = spec;
        ct.values[static_cast<size_t>(at(well))] = value;
    }
    return plate;
}

} // namespace

TEST(Qpcr, ThresholdCycleReadsAreKnownByTheirLabel)
{
    struct Case {
        const char* label;
        bool cycles;
    };
    for (const Case& c : {Case{"CT", true}, Case{"Ct", true}, Case{"Cq", true}, Case{"Cq (ATG8a)", true},
                          Case{"Cq (listing 1 of 3) (ATG8a)", true}, Case{"CT (Target Name IPC)", true},
                          Case{"CRT (Reporter VIC)", true}, Case{"Ct Mean", false}, Case{"Cq Std. Dev (ATG8a)", false},
                          Case{"Ct Threshold", false}, Case{"Delta Ct", false}, Case{"Tm1", false},
                          Case{"x1-m1 (Cycle 1)", false}, Case{"Rn (Target Name IPC)", false}, Case{"450", false}}) {
        EXPECT_EQ(isCycleThresholdRead(readOf("r", c.label)), c.cycles) << c.label;
    }
}

TEST(Qpcr, AQpcrPlateIsReadOnItsCtAndFittedInLogQuantityByDefault)
{
    const Plate plate = qpcrPlate();
    EXPECT_TRUE(isQpcrPlate(plate));
    EXPECT_EQ(defaultSignalRead(plate)->id, "ct");
    EXPECT_EQ(primaryRead(plate, QuantConfig{})->id, "ct");
    QuantConfig chosen;
    chosen.primaryReadId = "frame";
    EXPECT_EQ(primaryRead(plate, chosen)->id, "frame"); // a chosen read stays chosen
    QuantConfig expected = defaultQuantConfig;
    expected.modelId = kLogLinearModelId;
    EXPECT_EQ(defaultQuantConfigFor(plate), expected);

    // Another instrument's plate, or a qPCR plate without a Ct/Cq read, keeps
    // its first read and the usual defaults.
    for (const char* parser : {"gen5", "cfx"}) {
        SCOPED_TRACE(parser);
        Plate other = plate;
        other.source.parserId = parser;
        if (std::string(parser) == "cfx") {
            other.reads[1].label = "End RFU";
        }
        EXPECT_EQ(defaultSignalRead(other)->id, "frame");
        EXPECT_EQ(defaultQuantConfigFor(other), defaultQuantConfig);
    }
    EXPECT_EQ(defaultSignalRead(Plate{}), nullptr);
}

TEST(Qpcr, AmplificationEfficiencyFromTheSlope)
{
    EXPECT_NEAR(*amplificationEfficiencyPercent(kSlope), 100, 1e-12);
    // The GAPDH export's own slope and efficiency: −3.918, 79.973 % (from −3.9185).
    EXPECT_NEAR(*amplificationEfficiencyPercent(-3.9185027), 79.9697, 1e-4);
    EXPECT_NEAR(*amplificationEfficiencyPercent(-3.3), 100.9233, 1e-4);
    EXPECT_FALSE(amplificationEfficiencyPercent(0));
    EXPECT_FALSE(amplificationEfficiencyPercent(std::nan("")));
    EXPECT_FALSE(amplificationEfficiencyPercent(-1e-300)); // 10^(1e300) − 1: no number
    EXPECT_EQ(amplificationEfficiencyText(98.64), "98.6 %");
    EXPECT_EQ(amplificationEfficiencyLine(79.9697), "Amplification efficiency: 80.0 %.");
}

TEST(Qpcr, TheLogLinearAnalysisOfACtRead)
{
    const Plate plate = qpcrPlate();
    const QuantResult r = analyzeQuant(plate, defaultQuantConfigFor(plate));
    EXPECT_EQ(r.modelId, "logLinear");
    ASSERT_EQ(r.fit.params.size(), 2U);
    EXPECT_NEAR(r.fit.params[0], kSlope, 1e-12);
    EXPECT_NEAR(r.fit.params[1], 35, 1e-12);
    ASSERT_TRUE(r.amplificationEfficiencyPercent);
    EXPECT_NEAR(*r.amplificationEfficiencyPercent, 100, 1e-9);

    // The standard at 0 has no logarithm: out of the fit, by name, and out of
    // the calibrated range.
    EXPECT_EQ(r.fit.xs.size(), 10U);
    ASSERT_EQ(r.fit.excludedPoints.size(), 1U);
    EXPECT_EQ(r.fit.excludedPoints[0].index, 0U);
    EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(),
                        "The standard in C6 (0 \u00B5g/mL) has no logarithm and was left out of the Linear (log "
                        "concentration) fit."),
              r.warnings.end());
    EXPECT_EQ(r.calibratedRange.low, 10);
    EXPECT_EQ(r.calibratedRange.high, 100000);
    EXPECT_EQ(r.lloq, 10);
    EXPECT_FALSE(r.standards.front().recoveryPercent);
    // Each well is a level of its own; the duplicates at one quantity, one
    // above and one below the line, are one point of the curve's course.
    const auto monotonic = std::find_if(r.qc.checks.begin(), r.qc.checks.end(),
                                        [](const QcCheck& c) { return c.id == "monotonicity"; });
    ASSERT_NE(monotonic, r.qc.checks.end());
    EXPECT_EQ(monotonic->level, qcLevel::pass);

    // U1: mean CT 25.05, log₁₀ x = (25.05 − 35)/m = 2.99525, x = 989.12.
    ASSERT_EQ(r.unknowns.size(), 1U);
    const InterpolationResult& u1 = r.unknowns[0].interp;
    ASSERT_TRUE(u1.interpolatedAssayUnit);
    EXPECT_NEAR(*u1.interpolatedAssayUnit, 989.1188008190413, 1e-9);
    ASSERT_GE(u1.trace.size(), 5U);
    EXPECT_EQ(u1.trace[2].label, "Read the log concentration");
    EXPECT_EQ(u1.trace[2].formula, "log\u2081\u2080 x = (y \u2212 b)/m");
    EXPECT_EQ(u1.trace[2].substituted, "log\u2081\u2080 x = (25.05 \u2212 35) / (\u22123.3219) = 2.9952");
    EXPECT_NEAR(u1.trace[2].value, 2.9952484568566127, 1e-12);
    EXPECT_FALSE(u1.trace[2].unit);
    EXPECT_EQ(u1.trace[3].label, "Take the power of ten");
    EXPECT_EQ(u1.trace[3].formula, "x = 10^(log\u2081\u2080 x)");
    EXPECT_EQ(u1.trace[3].substituted, "x = 10^2.9952 = 989.1");
    EXPECT_EQ(u1.trace[3].unit, "\u00B5g/mL");
    EXPECT_EQ(u1.trace[4].label, "Apply the dilution factor");

    // The efficiency is a row of the fit summary, a member of the JSON and a
    // part of the report's model line.
    const std::vector<FitSummaryRow> rows = fitSummary(r);
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const FitSummaryRow& x) { return x.label == kAmplificationEfficiencyLabel; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->value, "100.0 %");
    EXPECT_EQ(row - rows.begin(), 5); // after Model, R², Weighting, m and b
    EXPECT_NEAR(toJson(r)["amplificationEfficiencyPercent"].get<double>(), 100, 1e-9);
    const std::vector<std::string> conventions = conventionLines(r, defaultQuantConfigFor(plate));
    EXPECT_NE(std::find_if(conventions.begin(), conventions.end(),
                           [](const std::string& line) {
                               return line.starts_with("Model: y = m\u00B7log\u2081\u2080(x) + b")
                                      && line.ends_with("Fitted: m = -3.322, b = 35.00. Amplification efficiency: "
                                                        "100.0 %.");
                           }),
              conventions.end());

    // No efficiency for another model, or for a read that holds no cycles.
    QuantConfig linear = defaultQuantConfigFor(plate);
    linear.modelId = "linear";
    EXPECT_FALSE(analyzeQuant(plate, linear).amplificationEfficiencyPercent);
    Plate renamed = plate;
    renamed.reads[1].label = "Signal";
    QuantConfig onSignal = defaultQuantConfigFor(plate);
    onSignal.primaryReadId = "ct";
    const QuantResult signal = analyzeQuant(renamed, onSignal);
    EXPECT_EQ(signal.modelId, "logLinear");
    EXPECT_FALSE(signal.amplificationEfficiencyPercent);
    EXPECT_FALSE(toJson(signal).contains("amplificationEfficiencyPercent"));
}

TEST(Qpcr, TheInstrumentsQuantitiesAreAveragedAsTheCtAre)
{
    // The instrument reads each well of U1 off its own line: the same line
    // here, so the geometric mean of its quantities is this analysis's
    // concentration, while their arithmetic mean is not.
    Plate plate = qpcrPlate();
    InstrumentResults theirs;
    theirs.label = "Quantity";
    theirs.values.assign(96, std::nullopt);
    const double a1 = std::pow(10.0, (25.0 - 35) / kSlope);
    const double a2 = std::pow(10.0, (25.1 - 35) / kSlope);
    theirs.values[static_cast<size_t>(at("A1"))] = a1;
    theirs.values[static_cast<size_t>(at("A2"))] = a2;
    plate.instrumentResults = theirs;
    const QuantResult r = analyzeQuant(plate, defaultQuantConfigFor(plate));
    ASSERT_TRUE(r.instrumentAgreement);
    ASSERT_EQ(r.instrumentAgreement->samples.size(), 1U);
    EXPECT_NEAR(r.instrumentAgreement->samples[0].instrumentConcentration, std::sqrt(a1 * a2), 1e-9);
    EXPECT_LT(r.instrumentAgreement->worstRelativeDifference, 1e-12);
    EXPECT_FALSE(r.instrumentAgreement->warning);

    // Under another model the wells are averaged as before.
    QuantConfig linear = defaultQuantConfigFor(plate);
    linear.modelId = "linear";
    const QuantResult line = analyzeQuant(plate, linear);
    ASSERT_TRUE(line.instrumentAgreement);
    EXPECT_NEAR(line.instrumentAgreement->samples[0].instrumentConcentration, (a1 + a2) / 2, 1e-9);
}

} // namespace kestrine
