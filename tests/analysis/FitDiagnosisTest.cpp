// The sentences that say why a calibration fit cannot be trusted as it
// stands, from whole plates through analyzeQuant.

#include "analysis/FitDiagnosis.h"
#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "analysis/ResultCells.h"
#include "model/DemoWorkbooks.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace kestrine {
namespace {

struct Level {
    double concentration;
    std::vector<double> signals; // one per replicate, rows A, B, ...
};

// Standards in columns 1.. (one level per column, replicates down the rows),
// two unknowns in row H; no blanks.
Plate plateOf(const std::vector<Level>& levels)
{
    Plate plate;
    plate.id = "p";
    plate.format = 96;
    Read read;
    read.id = "r1";
    read.label = "A450";
    read.values.assign(96, std::nullopt);
    for (std::size_t column = 0; column < levels.size(); ++column) {
        for (std::size_t row = 0; row < levels[column].signals.size(); ++row) {
            const int well = static_cast<int>(row * 12 + column);
            read.values[well] = levels[column].signals[row];
            WellSpec spec;
            spec.role = "standard";
            spec.sampleId = "S" + std::to_string(column + 1);
            spec.concentration = levels[column].concentration;
            spec.unit = "ng/mL";
            plate.layout.assignments[well] = spec;
        }
    }
    for (int well : {84, 85}) {
        read.values[well] = levels[levels.size() / 2].signals[0];
        WellSpec spec;
        spec.role = "unknown";
        spec.sampleId = "U1";
        plate.layout.assignments[well] = spec;
    }
    plate.reads.push_back(std::move(read));
    return plate;
}

QuantResult analysed(const std::vector<Level>& levels, const char* model, const char* weighting)
{
    QuantConfig config;
    config.modelId = model;
    config.weighting = weighting;
    return analyzeQuant(plateOf(levels), config);
}

double normal(std::mt19937& engine)
{
    const double u1 = (engine() + 0.5) / 4294967296.0;
    const double u2 = (engine() + 0.5) / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.141592653589793 * u2);
}

// Eight two-fold levels from 0.0488 to 6.25 ng/mL in duplicate: the lower
// part of a sigmoid whose midpoint lies far above the top standard.
std::vector<Level> dnaseLike(std::uint32_t seed)
{
    std::mt19937 engine(seed);
    const Vector truth{0.0, 0.8, 90, 2.05, 14};
    std::vector<Level> levels;
    for (int i = 0; i < 8; ++i) {
        const double x = 0.048828125 * std::pow(2.0, i);
        const double mean = fivePLModel().fn(x, truth);
        Level level{x, {}};
        for (int replicate = 0; replicate < 2; ++replicate) {
            level.signals.push_back(mean * (1 + 0.03 * normal(engine)) + 0.004 * normal(engine));
        }
        levels.push_back(level);
    }
    return levels;
}

const QcCheck* findCheck(const QcResult& qc, const std::string& id)
{
    for (const QcCheck& check : qc.checks) {
        if (check.id == id) {
            return &check;
        }
    }
    return nullptr;
}

std::vector<std::string> kindsOf(const QuantResult& result)
{
    std::vector<std::string> kinds;
    for (const FitDiagnosis& d : result.diagnoses) {
        kinds.push_back(d.kind);
    }
    return kinds;
}

} // namespace

std::vector<Level> fourPLLevels(const Vector& truth, double first, int count)
{
    std::vector<Level> levels;
    for (int i = 0; i < count; ++i) {
        const double x = first * std::pow(2.0, i);
        const double y = fourPLModel().fn(x, truth);
        levels.push_back({x, {y * 1.01, y * 0.99}});
    }
    return levels;
}

TEST(FitDiagnosis, DnaseLikeFivePLConvergesOnItsBoundAndSaysSo)
{
    int held = 0;
    for (std::uint32_t run = 1; run <= 11; ++run) {
        for (const char* weighting : {"none", "1/y2"}) {
            SCOPED_TRACE("run " + std::to_string(run) + ", " + weighting);
            const QuantResult r = analysed(dnaseLike(run), "fivePL", weighting);
            EXPECT_TRUE(r.fit.converged) << r.fit.reason;
            EXPECT_EQ(findCheck(r.qc, "fit-convergence"), nullptr);
            held += r.fit.atBounds.empty() ? 0 : 1;
            // The midpoint lies above the top standard in all but a few runs; whenever a
            // parameter is held, the summary, the trace and the report say which.
            if (!r.fit.atBounds.empty()) {
                EXPECT_NE(std::find(kindsOf(r).begin(), kindsOf(r).end(), diagnosisKind::shapeBound), kindsOf(r).end());
            }
        }
    }
    EXPECT_GE(held, 12);

    const QuantResult r = analysed(dnaseLike(3), "fivePL", "none");
    ASSERT_TRUE(r.fit.converged);
    EXPECT_EQ(r.fit.reason, "Converged with the bounds held: no direction inside the bounds improves the fit.");
    EXPECT_EQ(kindsOf(r), (std::vector<std::string>{diagnosisKind::upperPlateau, diagnosisKind::shapeBound}));
    EXPECT_EQ(r.diagnoses[0].sentence,
              "The standards do not reach the upper plateau: the curve's midpoint c = 53.9 ng/mL lies above the "
              "highest standard (6.25 ng/mL), so that plateau is extrapolated, not measured; add standards at higher "
              "concentrations, or report only within the standards' range.");
    EXPECT_EQ(r.diagnoses[1].sentence,
              "The asymmetry g sits at its upper bound 10: the standards do not pin down the curve's shape; the fit "
              "is the best within the bounds, and the 4-parameter logistic may describe these data as well.");
    // Every diagnosis is also a warning, after the others.
    ASSERT_GE(r.warnings.size(), 2U);
    EXPECT_EQ(r.warnings[r.warnings.size() - 2], r.diagnoses[0].sentence);
    EXPECT_EQ(r.warnings.back(), r.diagnoses[1].sentence);

    const std::vector<FitSummaryRow> rows = fitSummary(r);
    EXPECT_EQ(rows.front().value, "5-parameter logistic");
    EXPECT_NE(std::find(rows.begin(), rows.end(), FitSummaryRow{"At a bound", "g at its upper bound 10"}), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        FitSummaryRow{"Fit note", "The first run stopped after 200 iterations; it was continued with g "
                                                  "at its upper bound 10 held and converged after 273 iterations in "
                                                  "all."}),
              rows.end());
    EXPECT_EQ(rows.back(), (FitSummaryRow{"Diagnosis", r.diagnoses[1].sentence}));

    // The inversion step of each unknown names the held parameter.
    ASSERT_FALSE(r.unknowns.empty());
    const TraceStep& invert = r.unknowns[0].interp.trace.at(2);
    EXPECT_EQ(invert.label, "Invert the calibration");
    EXPECT_NE(invert.substituted.find(", with g at its upper bound 10"), std::string::npos) << invert.substituted;
    EXPECT_EQ(invert.inputs.back().label, "g");
    EXPECT_EQ(invert.inputs.back().value, 10);
    // The 95 % interval is there now that the fit converged.
    EXPECT_TRUE(r.unknowns[0].interp.interval95);

    const Json json = toJson(r);
    EXPECT_EQ(json["fit"]["atBounds"][0]["text"], "g at its upper bound 10");
    EXPECT_EQ(json["fit"]["atBounds"][0]["side"], "upper");
    EXPECT_EQ(json["diagnoses"][1]["kind"], diagnosisKind::shapeBound);

    const std::vector<std::string> report = exclusionLines(plateOf(dnaseLike(3)), r);
    // Nothing excluded; the warnings follow, the diagnoses last among them.
    std::vector<std::string> expected{kNoExclusionsText};
    expected.insert(expected.end(), r.warnings.begin(), r.warnings.end());
    EXPECT_EQ(report, expected);
    EXPECT_EQ(std::vector<std::string>(report.end() - 2, report.end()),
              (std::vector<std::string>{r.diagnoses[0].sentence, r.diagnoses[1].sentence}));
}

TEST(FitDiagnosis, AHeldParameterHasNoStandardErrorAndTheOthersAreConditionalOnIt)
{
    // g is held on its upper bound 10; a, b, c and d are fitted with g fixed,
    // on 8 − 4 = 4 degrees of freedom. Reference: R's nlsLM on the eight level
    // means, y ~ d + (a − d)·(1 + (x/c)^b)^(−10), ftol = ptol = 1e-15, and the
    // band f(x) ± t·√(s²/2 + ∇fᵀ·vcov·∇f) solved with uniroot at U1's signal.
    // (With the full Jacobian, as if g were free, c read ± 550 and g ± 82.)
    const QuantResult r = analysed(dnaseLike(3), "fivePL", "none");
    ASSERT_EQ(r.fit.atBounds.size(), 1U);
    const Vector se{0.0105731, 0.0265932, 8.2582191, 0.0621670};
    EXPECT_EQ(r.confidence.degreesOfFreedom, 4);
    EXPECT_NEAR(r.confidence.residualStandardError, 0.007288190812, 1e-11);
    for (std::size_t p = 0; p < 4; ++p) {
        ASSERT_TRUE(r.confidence.parameterSE[p]);
        EXPECT_NEAR(*r.confidence.parameterSE[p], se[p], 2e-6 * se[p]) << r.fit.paramNames[p];
    }
    EXPECT_FALSE(r.confidence.parameterSE[4]);

    const std::vector<FitSummaryRow> rows = fitSummary(r);
    const auto row = [&](const std::string& label) {
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const FitSummaryRow& x) { return x.label == label; });
        return it == rows.end() ? std::string("(none)") : it->value;
    };
    EXPECT_EQ(row("c"), "53.91 \u00B1 8.3");
    EXPECT_EQ(row("g"), "10.00 (at its upper bound)");
    EXPECT_EQ(row("At a bound"), "g at its upper bound 10");

    // The unknown's interval reads the conditional covariance and t(0.975, 4).
    const InterpolationResult& u1 = r.unknowns.at(0).interp;
    ASSERT_TRUE(u1.interval95 && u1.interval95->lower && u1.interval95->upper);
    EXPECT_NEAR(*u1.finalConcentration, 0.816025063294, 1e-8);
    EXPECT_NEAR(*u1.interval95->lower, 0.774818379865, 1e-8);
    EXPECT_NEAR(*u1.interval95->upper, 0.857989540128, 1e-8);
    EXPECT_NE(u1.trace.back().substituted.find("t = 2.776, s\u00B2 = 0.00005312"), std::string::npos)
        << u1.trace.back().substituted;

    // JSON keeps its shape: the held parameter's SE and interval are null,
    // its covariance row and column zero.
    const Json json = toJson(r);
    ASSERT_EQ(json["confidence"]["parameterSE"].size(), 5U);
    EXPECT_TRUE(json["confidence"]["parameterSE"][4].is_null());
    EXPECT_TRUE(json["confidence"]["parameterCI"][4].is_null());
    EXPECT_TRUE(json["confidence"]["parameterSE"][2].is_number());
    EXPECT_EQ(json["confidence"]["degreesOfFreedom"], 4);
    for (std::size_t p = 0; p < 5; ++p) {
        EXPECT_EQ(json["fit"]["covariance"][4][p], 0.0);
        EXPECT_EQ(json["fit"]["covariance"][p][4], 0.0);
    }

    // The report's fitted values say the same.
    const std::vector<std::string> conventions = conventionLines(r, QuantConfig{"fivePL", "none"});
    ASSERT_FALSE(conventions.empty());
    EXPECT_NE(conventions[0].find("d = 2.047, g = 10.00 (at its upper bound)."), std::string::npos) << conventions[0];
}

TEST(FitDiagnosis, TheOutlierTestOfAHeldFitCountsTheFreeParameters)
{
    // The ELISA demo under the 5PL holds g on its lower bound 0.1. Reference:
    // R's nlsLM with g fixed at 0.1 on the eight level means, the hat matrix
    // of its gradient and the deleted residual variance on 8 − 4 − 1 = 3
    // degrees of freedom: D1's level at 125 ng/mL reads 9.676 against the
    // Bonferroni critical t(1 − 0.05/16, 3) = 6.895.
    QuantConfig config = buildDemoWorkbooks().elisa.analyses.at(0).config;
    config.modelId = "fivePL";
    config.weighting = "none";
    const QuantResult r = analyzeQuant(buildDemoWorkbooks().elisa.plates.at(0), config);
    ASSERT_EQ(r.fit.atBounds.size(), 1U);
    EXPECT_EQ(boundsText(r.fit), "g at its lower bound 0.1");
    const Vector se{0.1164593, 1.0761575, 8.8763939, 1.6471465};
    for (std::size_t p = 0; p < 4; ++p) {
        ASSERT_TRUE(r.confidence.parameterSE[p]);
        EXPECT_NEAR(*r.confidence.parameterSE[p], se[p], 1e-5 * se[p]) << r.fit.paramNames[p];
    }
    const auto outlier = std::find_if(r.diagnoses.begin(), r.diagnoses.end(),
                                      [](const FitDiagnosis& d) { return d.kind == diagnosisKind::outlier; });
    ASSERT_NE(outlier, r.diagnoses.end());
    EXPECT_NE(outlier->sentence.find("(studentized residual 9.7, beyond \u00B16.9 for 8 levels)"), std::string::npos)
        << outlier->sentence;
}

TEST(FitDiagnosis, EachCauseInOneSentence)
{
    const Vector truth{0.05, 1.2, 50, 2.5};
    std::vector<Level> outlier = fourPLLevels(truth, 1.5625, 8);
    outlier[3].signals[0] *= 1.4; // A4
    std::vector<Level> hooked = fourPLLevels(truth, 1.5625, 8);
    hooked[7].signals = {hooked[6].signals[0] * 0.85, hooked[6].signals[1] * 0.85};
    const std::vector<Level> lowerHalfMissing = fourPLLevels({0.05, 1.2, 2, 2.5}, 5, 8);
    std::vector<Level> straight;
    for (int i = 1; i <= 8; ++i) {
        straight.push_back({10.0 * i, {0.101 * i, 0.099 * i}});
    }

    struct Case {
        const char* name;
        const std::vector<Level>& levels;
        std::vector<std::string> kinds;
        std::string sentence; // of the last diagnosis
    };
    const Case cases[] = {
        {"one replicate 40 % high",
         outlier,
         {diagnosisKind::outlier},
         "The standard at 12.5 ng/mL lies far from the curve (studentized residual 67.5, beyond \u00B16.9 for 8 "
         "levels); if well A4, the farthest of its replicates, was mis-pipetted, exclude it and refit \u2014 nothing "
         "is excluded automatically."},
        {"the top standard below the one before",
         hooked,
         {diagnosisKind::outlier, diagnosisKind::hook},
         "The signal falls at the highest standards (a hook): 200 ng/mL reads 1.49, below 1.76 at 100 ng/mL; "
         "exclude the standards above 100 ng/mL and dilute samples that may read past the peak."},
        {"the midpoint below the lowest standard",
         lowerHalfMissing,
         {diagnosisKind::lowerPlateau},
         "The standards do not reach the lower plateau: the curve's midpoint c = 2.00 ng/mL lies below the lowest "
         "standard (5.00 ng/mL), so that plateau is extrapolated, not measured; add standards at lower "
         "concentrations, or report only within the standards' range."},
        {"a straight line", straight, {diagnosisKind::noConvergence, diagnosisKind::upperPlateau}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuantResult r = analysed(c.levels, "fourPL", "none");
        EXPECT_EQ(kindsOf(r), c.kinds);
        if (!c.sentence.empty() && !r.diagnoses.empty()) {
            EXPECT_EQ(r.diagnoses.back().sentence, c.sentence);
        }
    }

    // The outlier is offered for exclusion, never excluded.
    const QuantResult flagged = analysed(outlier, "fourPL", "none");
    ASSERT_EQ(flagged.diagnoses.size(), 1U);
    EXPECT_EQ(flagged.diagnoses[0].well, 3);
    EXPECT_EQ(flagged.diagnoses[0].action, "Exclude A4 (outlier)");
    EXPECT_EQ(flagged.fit.xs.size(), 8U);

    // No start converges on a straight line: the sentence, the fit notes and a failing verdict say so.
    const QuantResult line = analysed(straight, "fourPL", "none");
    EXPECT_FALSE(line.fit.converged);
    EXPECT_EQ(line.diagnoses[0].sentence,
              "The fit did not converge from any of the 13 starts tried, so its curve and every number read from it "
              "are unreliable; add standards that reach both plateaus, or check the standards for a dilution slip.");
    EXPECT_EQ(line.fit.notes.back().rfind("No start of 13 converged; the curve shown has the lowest weighted RSS "
                                          "found",
                                          0),
              0U);
    const QcCheck* convergence = findCheck(line.qc, "fit-convergence");
    ASSERT_NE(convergence, nullptr);
    EXPECT_EQ(line.qc.checks.front().id, "fit-convergence");
    EXPECT_EQ(convergence->level, qcLevel::fail);
    EXPECT_EQ(convergence->measured, "did not converge from 13 starts");
    EXPECT_EQ(line.qc.headline, "Do not report these numbers.");
    EXPECT_EQ(fitSummary(line).front().value, "4-parameter logistic (did not converge)");

    // A sound fit has nothing to say.
    EXPECT_TRUE(analysed(fourPLLevels(truth, 1.5625, 8), "fourPL", "none").diagnoses.empty());
}

} // namespace kestrine
