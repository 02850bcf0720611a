/*
 * Runs analyzeQuant and analyzeQuantOutcome on plates built in memory and compares levels, fit,
 * unknowns, limits, checks and warnings with numbers worked out by hand. A PlateBuilder starts
 * with one unread 96-well read; its chained calls write signals and roles, linearPlate supplies
 * the common scenario, and a test changes a few wells before passing plate() and a config() to the
 * analysis. Well labels become row-major indices, so results are compared on numbers such as 24
 * for C1. Order matters within a chain: a well needs a role before exclude() can reach it, and a
 * second read must be added before it is written to. Tests share no state, since each builds its
 * own plates.
 */
#include "analysis/Quantitation.h"

#include "support/TestSupport.h"
#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kestrine {
namespace {

/// A 96-well plate built well by well for one analysis scenario.
class PlateBuilder {
public:
    // The read gets its full 96 entries at once, all nullopt, so a well that no call touches
    // counts as unread rather than as zero, and value() can write through at() without growing the
    // vector.
    PlateBuilder()
    {
        m_plate.id = "p";
        m_plate.format = 96;
        Read read;
        read.id = "r1";
        read.label = "A450";
        read.values.assign(96, std::nullopt);
        m_plate.reads.push_back(std::move(read));
    }

    // Writes the signal alone and leaves the role as it is. That lets a test give a signal to an
    // unassigned well or overwrite the reading of an assigned one; nullopt turns the well into one
    // without a reading. The read is chosen by position, and a position that does not exist throws
    // std::out_of_range.
    PlateBuilder& value(const char* well, std::optional<double> v, std::size_t read = 0)
    {
        m_plate.reads.at(read).values.at(index(well)) = v;
        return *this;
    }
    // Replaces the whole spec of the well, including its excluded flag, so an exclusion set
    // earlier is lost when the well is assigned again. Call exclude() last.
    PlateBuilder& assign(const char* well, WellSpec spec)
    {
        m_plate.layout.assignments[index(well)] = std::move(spec);
        return *this;
    }
    PlateBuilder& blank(const char* well, std::optional<double> v)
    {
        WellSpec s;
        s.role = "blank";
        return value(well, v).assign(well, s);
    }
    // The unit defaults to ng/mL, so a standard without a unit needs an explicit std::nullopt. The
    // id and the concentration can be left out the same way, which is how the tests reach the
    // "@36" key and the skipped-standard warning.
    PlateBuilder& standard(const char* well, std::optional<double> v, std::optional<std::string> id,
                           std::optional<double> concentration, std::optional<std::string> unit = "ng/mL")
    {
        WellSpec s;
        s.role = "standard";
        s.sampleId = std::move(id);
        s.concentration = concentration;
        s.unit = std::move(unit);
        return value(well, v).assign(well, s);
    }
    // A dilution left out stays nullopt in the spec; the result then reports a factor of 1, as
    // LinearPlateEndToEnd checks.
    PlateBuilder& unknown(const char* well, std::optional<double> v, std::string id,
                          std::optional<double> dilution = std::nullopt)
    {
        WellSpec s;
        s.role = "unknown";
        s.sampleId = std::move(id);
        s.dilutionFactor = dilution;
        return value(well, v).assign(well, s);
    }
    // Only the flag changes; role, sample id and signal stay. The lookup uses at(), so a well
    // without an assignment throws instead of gaining an empty one.
    PlateBuilder& exclude(const char* well)
    {
        m_plate.layout.assignments.at(index(well)).excluded = true;
        return *this;
    }
    // An empty vector stands for 96 unread wells. A vector with values is taken at the length it
    // has, so the caller must supply all 96 if value() is to reach every well of the new read.
    PlateBuilder& addRead(const char* id, std::vector<std::optional<double>> values = {})
    {
        Read read;
        read.id = id;
        read.label = id;
        read.values = values.empty() ? std::vector<std::optional<double>>(96) : std::move(values);
        m_plate.reads.push_back(std::move(read));
        return *this;
    }
    // Flags go to the first read, whichever reads were added later. The raw text is the same for
    // every kind, so a test that expects different outcomes for two flags rests on the kind alone.
    PlateBuilder& flag(const char* well, const char* kind)
    {
        m_plate.reads.front().flags.push_back({index(well), kind, "OVRFLW"});
        return *this;
    }
    // Returns a reference into the builder, so edits through it change the plate the next analysis
    // sees. On a temporary, as in linearPlate().plate(), it lives until the end of the full
    // expression: enough for a call argument, while longer use needs a copy into a Plate.
    Plate& plate() { return m_plate; }

    // Row-major with 12 wells a row: C1 is 2 · 12 + 0 = 24, G1 is 72 and H12 is 95. The literal
    // indices expected in the tests follow from this.
    static int index(const char* well) { return labelToIndex(well, 96); }

private:
    Plate m_plate;
};

/// Blanks 0.05 ± 0.01 in A1–A3; standards 0, 10, 20, 40, 80 ng/mL in duplicate
/// (rows B–F) reading 0.05 + 0.01·c with alternating ±0.002 bias; one
/// unknown "U1" in G1, G2 reading 0.35 and 0.37.
PlateBuilder linearPlate()
{
    PlateBuilder b;
    b.blank("A1", 0.05).blank("A2", 0.06).blank("A3", 0.04);
    const double levels[] = {0, 10, 20, 40, 80};
    const char* rows[] = {"B", "C", "D", "E", "F"};
    for (int k = 0; k < 5; ++k) {
        // For k = 1 the mean is 0.05 + 0.01 · 10 − 0.002 = 0.148, and the duplicates read 0.147
        // and 0.149. The alternating bias keeps the points off a perfect line, so the residual
        // standard error, the band and the calibration-based limits are not all zero.
        const double mean = 0.05 + 0.01 * levels[k] + (k % 2 == 0 ? 0.002 : -0.002);
        const std::string id = "S" + std::to_string(k + 1);
        b.standard((std::string(rows[k]) + "1").c_str(), mean - 0.001, id, levels[k]);
        b.standard((std::string(rows[k]) + "2").c_str(), mean + 0.001, id, levels[k]);
    }
    b.unknown("G1", 0.35, "U1").unknown("G2", 0.37, "U1");
    return b;
}

// Without arguments this is an unweighted straight line; every other field keeps the value
// QuantConfig starts with, so a test sets only what it is about.
QuantConfig config(const char* model = "linear", const char* weighting = "none")
{
    QuantConfig c;
    c.modelId = model;
    c.weighting = weighting;
    return c;
}

// The pointer leads into r.qc.checks, so r must outlive it and its checks must not change
// meanwhile. A null result means that the check is absent, which several tests assert on purpose.
const QcCheck* findCheck(const QuantResult& r, const std::string& id)
{
    const auto it = std::find_if(r.qc.checks.begin(), r.qc.checks.end(), [&](const QcCheck& c) { return c.id == id; });
    return it == r.qc.checks.end() ? nullptr : &*it;
}

// Keeps the order of the result, so comparing the keys checks which levels were formed and how
// they were sorted.
std::vector<std::string> levelKeys(const QuantResult& r)
{
    std::vector<std::string> keys;
    for (const StandardLevelResult& s : r.standards) {
        keys.push_back(s.level);
    }
    return keys;
}

// Each case goes through both entry points: analyzeQuant has to throw the message, and
// analyzeQuantOutcome has to return the same text with no result.
TEST(AnalyzeQuant, ErrorsAreTheSentencesTheViewsShow)
{
    struct Case {
        const char* name;
        Plate plate;
        QuantConfig config;
        const char* message;
    };
    // The plate is copied out of the temporary builder, so clearing its reads touches nothing else
    // and the layout still holds all standards.
    Plate noReads = linearPlate().plate();
    noReads.reads.clear();
    PlateBuilder twoLevels;
    twoLevels.standard("A1", 0.1, "S1", 1).standard("A2", 0.2, "S2", 2);
    // The standards are in ng/mL and the plate carries no molecular weight, so a display unit of
    // nM cannot be reached from them.
    QuantConfig molar = config();
    molar.displayUnit = "nM";
    QuantConfig cubic = config("cubic");
    Plate fourLevels = linearPlate().plate();
    // Both wells of S5 have to go: a single one left would still form the 80 ng/mL level. Four
    // levels remain, one short of what the 4-parameter model needs.
    fourLevels.layout.assignments.erase(PlateBuilder::index("F1"));
    fourLevels.layout.assignments.erase(PlateBuilder::index("F2"));
    const Case cases[] = {
        {"no reads", noReads, config(), "analyzeQuant: the plate has no reads to analyse."},
        {"two levels for a line", twoLevels.plate(), config(),
         "Need at least 3 standard levels for the Linear model (have 2)."},
        {"four levels for 4PL", fourLevels, config("fourPL"),
         "Need at least 5 standard levels for the 4-parameter logistic model (have 4)."},
        {"five levels for 5PL", linearPlate().plate(), config("fivePL"),
         "Need at least 6 standard levels for the 5-parameter logistic model (have 5)."},
        {"molar display unit for mass standards", linearPlate().plate(), molar,
         "Converting between ng/mL and nM requires a molecular weight (g/mol)."},
        {"unknown model", linearPlate().plate(), cubic, "analyzeQuant: unknown model \"cubic\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(analyzeQuant(c.plate, c.config), c.message);
        const QuantOutcome outcome = analyzeQuantOutcome(c.plate, c.config);
        EXPECT_FALSE(outcome.result.has_value());
        EXPECT_EQ(outcome.error, c.message);
    }
    // The counterpart of the cases above: a run that succeeds carries a result and leaves the
    // error empty.
    const QuantOutcome ok = analyzeQuantOutcome(linearPlate().plate(), config());
    ASSERT_TRUE(ok.result.has_value());
    EXPECT_EQ(ok.error, "");
}

TEST(AnalyzeQuant, LinearPlateEndToEnd)
{
    const QuantResult r = analyzeQuant(linearPlate().plate(), config());
    EXPECT_EQ(r.modelId, "linear");
    EXPECT_EQ(r.assayUnit, "ng/mL");
    EXPECT_EQ(r.displayUnit, "ng/mL");
    EXPECT_DOUBLE_EQ(r.blankMean, 0.05);
    EXPECT_EQ(r.blankN, 3);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(levelKeys(r), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5"}));
    // S2 sits in C1 and C2, hence 24 and 25. Its raw mean is 0.148, and taking off the blank mean
    // of 0.05 gives the 0.098 checked below.
    EXPECT_EQ(r.standards[1].wells, (std::vector<int>{24, 25}));
    EXPECT_NEAR(r.standards[1].meanSignal, 0.148, 1e-12);
    EXPECT_NEAR(r.standards[1].blankCorrectedSignal, 0.098, 1e-12);
    // Zero calibrator: LLOQ is the lowest non-zero level, the range starts at 0, no recovery at 0.
    EXPECT_EQ(r.lloq, 10);
    EXPECT_EQ(r.uloq, 80);
    EXPECT_EQ(r.calibratedRange.low, 0);
    EXPECT_EQ(r.calibratedRange.high, 80);
    EXPECT_FALSE(r.standards[0].recoveryPercent.has_value());
    EXPECT_FALSE(r.standards[0].isLimitLevel);
    EXPECT_TRUE(r.standards[1].isLimitLevel);
    EXPECT_FALSE(r.standards[2].isLimitLevel);
    EXPECT_TRUE(r.standards[4].isLimitLevel);
    for (std::size_t i = 1; i < 5; ++i) {
        ASSERT_TRUE(r.standards[i].recoveryPercent.has_value());
    }
    // Linear grid from 0; curve and band on the same 120 points.
    ASSERT_EQ(r.curve.size(), 120u);
    EXPECT_EQ(r.curve.front().x, 0);
    EXPECT_EQ(r.curve.back().x, 80);
    // 120 points have 119 gaps between them, so the step is 80 / 119, about 0.672, and not 80 /
    // 120.
    EXPECT_NEAR(r.curve[1].x, 80.0 / 119, 1e-12);
    ASSERT_TRUE(r.band.has_value());
    EXPECT_EQ(r.band->size(), 120u);
    EXPECT_LT(r.band->at(10).lower, r.band->at(10).y);
    // Detection limits from three blanks: 0.05 + 3·0.01 and 0.05 + 10·0.01 (signal units).
    ASSERT_TRUE(r.limits.has_value());
    EXPECT_EQ(r.limits->source, "blanks");
    EXPECT_NEAR(r.limits->lod, 0.08, 1e-12);
    EXPECT_NEAR(r.limits->loq, 0.15, 1e-12);
    // The unknown: mean 0.36, y 0.31, x = (y − b)/m.
    ASSERT_EQ(r.unknowns.size(), 1u);
    const UnknownSample& u = r.unknowns[0];
    EXPECT_EQ(u.sampleId, "U1");
    EXPECT_EQ(u.wellLabels, (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(u.dilutionFactor, 1);
    EXPECT_NEAR(u.interp.blankCorrectedMean, 0.31, 1e-12);
    // The expectation uses the fitted slope params[0] and intercept params[1] of the same result,
    // so it checks the inversion and leaves the values of the fit out of it.
    EXPECT_DOUBLE_EQ(*u.interp.finalConcentration, (0.31 - r.fit.params[1]) / r.fit.params[0]);
    // The second trace step is the blank correction; its first input names the wells that the
    // blank mean was taken from.
    EXPECT_EQ(u.interp.trace[1].inputs[0].source, "A1, A2, A3");
    // signalByWell covers every well, none where nothing was read.
    ASSERT_EQ(r.signalByWell.size(), 96u);
    EXPECT_EQ(r.signalByWell[0], 0.05);
    EXPECT_FALSE(r.signalByWell[95].has_value());
}

// Covers how standard wells are pooled into levels and where the assay unit comes from, with the
// warnings in the order they are raised.
TEST(AnalyzeQuant, StandardGroupsAndUnits)
{
    PlateBuilder b;
    // Both wells are called S1 but state 20 and 10. They are pooled at the concentration of A1,
    // which is 20, with the mean signal (0.2 + 0.1) / 2 = 0.15, and a warning names both wells.
    b.standard("A1", 0.2, "S1", 20, std::nullopt).standard("A2", 0.1, "S1", 10, "pM"); // lowest well decides
    b.standard("B1", 0.3, "S2", 30, "U/mL").standard("C1", 0.31, "S3", 30, "nM");      // equal concentrations
    b.standard("D1", 0.4, std::nullopt, std::nullopt);                                 // no concentration
    b.standard("E1", std::nullopt, "S9", 50);                                          // no reading: skipped
    const QuantResult r = analyzeQuant(b.plate(), config());
    // S2 and S3 both stand at 30 and remain two levels, because the name makes the group; between
    // equal concentrations the one in the earlier well comes first.
    EXPECT_EQ(levelKeys(r), (std::vector<std::string>{"S1", "S2", "S3"}));
    EXPECT_EQ(r.standards[0].concentration, 20);
    EXPECT_EQ(r.standards[0].wells, (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(r.standards[0].meanSignal, 0.15000000000000002);
    EXPECT_EQ(r.assayUnit, "U/mL"); // S1's spec (well A1) has no unit: the next group's unit
    // D1 has neither a sample id nor a concentration. Without an id a standard goes by its well
    // index, 3 · 12 = 36, so the warning calls it "@36". S9 has no reading and drops out without a
    // warning.
    EXPECT_EQ(r.warnings, (std::vector<std::string>{
                              "No blank wells \u2014 signals are treated as already blank-corrected.",
                              "Standard S1 has wells with different concentrations (10, 20; A1, A2), which are pooled "
                              "as one at the first well's concentration; give each its own name, e.g. S1:2.",
                              "Standard \"@36\" has no concentration and was skipped."}));
    EXPECT_EQ(r.blankMean, 0);
    EXPECT_EQ(r.blankN, 0);
}

TEST(AnalyzeQuant, ReadSelectionAndReferenceSubtraction)
{
    PlateBuilder b = linearPlate();
    // Every well has a reference of 0.01 except G2. G1 becomes 0.35 − 0.01 = 0.34 while G2 stays
    // at 0.37, so the unknown averages (0.34 + 0.37) / 2 = 0.355.
    std::vector<std::optional<double>> reference(96, 0.01);
    reference[PlateBuilder::index("G2")] = std::nullopt; // G2 keeps its primary value
    b.addRead("ref", reference);
    QuantConfig c = config();
    c.referenceReadId = "ref";
    QuantResult r = analyzeQuant(b.plate(), c);
    EXPECT_DOUBLE_EQ(*r.signalByWell[PlateBuilder::index("G1")], 0.35 - 0.01);
    EXPECT_EQ(r.signalByWell[PlateBuilder::index("G2")], 0.37);
    EXPECT_DOUBLE_EQ(r.unknowns[0].interp.replicateStats.mean, (0.34 + 0.37) / 2);
    // The reference comes off the blank wells too, so their mean drops from 0.05 to 0.04.
    EXPECT_NEAR(r.blankMean, 0.04, 1e-15);

    // Unknown ids fall back: the first read, and no reference at all.
    c.primaryReadId = "missing";
    c.referenceReadId = "missing";
    r = analyzeQuant(b.plate(), c);
    EXPECT_EQ(r.signalByWell[PlateBuilder::index("G1")], 0.35);
    // Choosing the second read as primary analyses it.
    c.primaryReadId = "ref";
    c.referenceReadId.reset();
    // 0.03 differs from the 0.05 that A1 has in the first read and from the 0.01 elsewhere in this
    // one, so finding it in the result proves which read was analysed.
    b.plate().reads[1].values[PlateBuilder::index("A1")] = 0.03;
    EXPECT_EQ(analyzeQuant(b.plate(), c).signalByWell[0], 0.03);

    // Values shorter than the plate read as none.
    b.plate().reads[0].values.resize(50); // ends at E2: the 80 ng/mL level and the unknown have no reading
    c = config();
    r = analyzeQuant(b.plate(), c);
    EXPECT_EQ(r.signalByWell.size(), 96u);
    EXPECT_EQ(r.signalByWell[49], b.plate().reads[0].values[49]);
    EXPECT_FALSE(r.signalByWell[60].has_value());
    EXPECT_EQ(levelKeys(r), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    EXPECT_TRUE(r.unknowns.empty());
}

// One reading is enough to correct signals, two are needed before the empty-well check appears,
// and three before the detection limits come from the blanks. Below three the limits come from the
// calibration line.
TEST(AnalyzeQuant, BlankCountsDecideTheDependentSteps)
{
    struct Case {
        const char* name;
        std::vector<std::optional<double>> blanks; // A1, A2, A3
        int blankN;
        const char* limitsSource; // nullptr: none
        bool emptyCheckRuns;
    };
    const Case cases[] = {
        {"three blanks", {0.05, 0.06, 0.04}, 3, "blanks", true},
        {"two readings", {0.05, std::nullopt, 0.04}, 2, "calibration", true},
        {"a single reading", {0.05, std::nullopt, std::nullopt}, 1, "calibration", false},
        {"no readings", {std::nullopt, std::nullopt, std::nullopt}, 0, "calibration", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateBuilder b = linearPlate();
        b.value("A1", c.blanks[0]).value("A2", c.blanks[1]).value("A3", c.blanks[2]);
        // The empty-with-signal check is listed only when it has found a well. With H12 at 2.0
        // there is always one to find, so a missing check means here that it did not run.
        b.value("H12", 2.0); // an unassigned well with signal
        const QuantResult r = analyzeQuant(b.plate(), config());
        EXPECT_EQ(r.blankN, c.blankN);
        ASSERT_TRUE(r.limits.has_value());
        EXPECT_EQ(r.limits->source, c.limitsSource);
        EXPECT_EQ(findCheck(r, "empty-with-signal") != nullptr, c.emptyCheckRuns);
        const bool warned = std::find(r.warnings.begin(), r.warnings.end(),
                                      "No blank wells \u2014 signals are treated as already blank-corrected.")
                            != r.warnings.end();
        EXPECT_EQ(warned, c.blankN == 0);
        if (c.blankN == 1) {
            EXPECT_EQ(r.blankMean, 0.05); // corrected with the single reading
        }
        if (std::string(c.limitsSource) == "calibration") {
            // 3.3·|RSE/m| in the assay unit.
            EXPECT_DOUBLE_EQ(r.limits->lod, 3.3 * std::abs(r.confidence.residualStandardError / r.fit.params[0]));
            EXPECT_DOUBLE_EQ(r.limits->loq, 10 * std::abs(r.confidence.residualStandardError / r.fit.params[0]));
        }
    }
}

// H1 at 0.11 lies above the threshold and H2 at 0.099 just below it. H3 carries the role "empty"
// and is judged like an unassigned well, whereas H4 is a control, where a high signal is expected.
// That leaves 84 (H1) and 86 (H3).
TEST(AnalyzeQuant, EmptyWellsWithSignal)
{
    PlateBuilder b = linearPlate(); // blank mean 0.05, SD 0.01: threshold 0.10
    WellSpec empty;
    empty.role = "empty";
    WellSpec control;
    control.role = "positiveControl";
    b.value("H1", 0.11).value("H2", 0.099).assign("H3", empty).value("H3", 0.5);
    b.assign("H4", control).value("H4", 0.9);
    const QuantResult r = analyzeQuant(b.plate(), config());
    const QcCheck* check = findCheck(r, "empty-with-signal");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->affected, (std::vector<int>{84, 86}));
    EXPECT_EQ(check->measured, "2 well(s)");
}

// Separates the wells a sample owns from the readings it has: wells and labels list both G1 and
// G2, while the statistics count only the one that was read, so there is no %CV.
TEST(AnalyzeQuant, ReplicatesOfAnUnknown)
{
    PlateBuilder b = linearPlate();
    b.value("G2", std::nullopt);                                           // one of two wells without a reading
    b.unknown("G5", std::nullopt, "U2").unknown("G6", std::nullopt, "U2"); // no readings: skipped
    b.unknown("H7", 0.3, "", 4);                                           // no sample id: a sample of its own
    const QuantResult r = analyzeQuant(b.plate(), config());
    ASSERT_EQ(r.unknowns.size(), 2u);
    const UnknownSample& u1 = r.unknowns[0];
    EXPECT_EQ(u1.wells, (std::vector<int>{72, 73}));
    EXPECT_EQ(u1.wellLabels, (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(u1.interp.replicateStats.n, 1);
    EXPECT_FALSE(u1.interp.replicateStats.cv.has_value());
    EXPECT_EQ(u1.interp.trace[0].substituted, "\u0233 = (0.3500)/1 = 0.3500");
    // H7 has index 7 · 12 + 6 = 90, and a well with an empty sample id is keyed by that index. Two
    // such wells would therefore not be pooled.
    EXPECT_EQ(r.unknowns[1].sampleId, "@90");
    EXPECT_EQ(r.unknowns[1].dilutionFactor, 4);
    // G1/G2 count as two replicates; only @90 is single.
    const QcCheck* single = findCheck(r, "single-replicate");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->affected, std::vector<int>{90});
}

TEST(AnalyzeQuant, LogisticUnknownBelowTheLloq)
{
    // A 4-parameter curve with a = 0.05, d = 3.5, c = 100 and b = 1.2. The fit has to find c again
    // as params[2], which is why 100 is expected there within 1.
    const auto signal = [](double x) { return 3.5 + (0.05 - 3.5) / (1 + std::pow(x / 100, 1.2)); };
    PlateBuilder b;
    const double levels[] = {10, 20, 40, 80, 160, 320, 640};
    const char* rows[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int k = 0; k < 7; ++k) {
        const std::string id = "S" + std::to_string(k + 1);
        // The duplicates lie 0.5 % below and above the curve, so each level has some spread while
        // its mean stays on the curve.
        b.standard((std::string(rows[k]) + "1").c_str(), signal(levels[k]) * 0.995, id, levels[k]);
        b.standard((std::string(rows[k]) + "2").c_str(), signal(levels[k]) * 1.005, id, levels[k]);
    }
    // 5 is half the lowest standard of 10 and gives a signal of about 0.142, still between the
    // asymptotes. The inversion therefore yields a number, and only the range rule withholds it.
    b.unknown("A5", signal(5), "Low").unknown("A6", signal(5), "Low");
    b.unknown("B5", signal(100), "Mid").unknown("B6", signal(100), "Mid");
    QuantConfig c = config("fourPL");
    QuantResult r = analyzeQuant(b.plate(), c);
    EXPECT_TRUE(r.fit.converged);
    EXPECT_NEAR(r.fit.params[2], 100, 1);
    // Logarithmic grid from 10 to 640 is not used (ratio 64): linear.
    EXPECT_NEAR(r.curve[1].x - r.curve[0].x, 630.0 / 119, 1e-9);
    const InterpolationResult& low = r.unknowns[0].interp;
    EXPECT_EQ(low.rangeFlag, "belowLLOQ");
    EXPECT_FALSE(low.finalConcentration.has_value());
    // The value read off the curve stays available in the assay unit even though no final
    // concentration is reported.
    ASSERT_TRUE(low.interpolatedAssayUnit.has_value());
    EXPECT_NEAR(*low.interpolatedAssayUnit, 5, 0.5);
    EXPECT_EQ(low.failureReason, "Concentration is below the lower limit of quantification.");
    EXPECT_EQ(low.trace.size(), 3u);
    EXPECT_EQ(r.unknowns[1].interp.rangeFlag, "inRange");
    // No blanks, not a line: no detection limits.
    EXPECT_FALSE(r.limits.has_value());

    // Allowing extrapolation does not change the verdict on the range: the flag stays belowLLOQ,
    // but the final concentration is filled in and marked as extrapolated.
    c.extrapolationAllowed = true;
    r = analyzeQuant(b.plate(), c);
    EXPECT_EQ(r.unknowns[0].interp.rangeFlag, "belowLLOQ");
    EXPECT_TRUE(r.unknowns[0].interp.extrapolated);
    EXPECT_NEAR(*r.unknowns[0].interp.finalConcentration, 5, 0.5);
}

TEST(AnalyzeQuant, SaturatedWells)
{
    PlateBuilder b = linearPlate();
    // The two readings bracket the ceiling: 3.6 counts as saturated and 3.59 does not.
    b.value("H12", 3.6).value("H11", 3.59);        // no role: judged all the same
    b.standard("F3", 3.9, "S5", 80).exclude("F3"); // dealt with by the user
    b.flag("H1", "overflow").flag("H2", "saturated").flag("H3", "underflow");
    // An ordinary 0.05 in all three wells leaves the flags as the only reason to list them.
    // Overflow and saturated count, underflow does not, which with H12 gives 84, 85 and 95.
    b.value("H1", 0.05).value("H2", 0.05).value("H3", 0.05);
    const QuantResult r = analyzeQuant(b.plate(), config());
    const QcCheck* check = findCheck(r, "saturation");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->affected, (std::vector<int>{84, 85, 95}));
    EXPECT_EQ(check->measured, "3 well(s) at ceiling");
    EXPECT_EQ(r.qc.overall, "fail");
    // Exclusion takes F3 out of the check and out of the averaging, yet its signal and its place
    // (62) in the level's wells are kept.
    EXPECT_EQ(r.signalByWell[PlateBuilder::index("F3")], 3.9);
    EXPECT_EQ(r.standards.back().wells, (std::vector<int>{60, 61, 62}));

    // Fluorescence counts: only the reader's own flags mark a well saturated.
    PlateBuilder counts;
    const double levels[] = {1, 2, 4, 8};
    for (int k = 0; k < 4; ++k) {
        const std::string well = "A" + std::to_string(k + 1);
        // Signals follow 1000 + 5000 · c with an offset of ±30, so they run from 5970 to 41030,
        // far above the absorbance ceiling of the first half of this test. H12 at 60000 passes all
        // the same; H10 is listed for its flag although it has no reading.
        counts.standard(well.c_str(), 1000 + 5000 * levels[k] + (k % 2 ? 30 : -30), "S" + std::to_string(k), levels[k]);
    }
    counts.value("H12", 60000).value("H11", 5.0).flag("H10", "saturated");
    const QuantResult rfu = analyzeQuant(counts.plate(), config());
    const QcCheck* rfuCheck = findCheck(rfu, "saturation");
    ASSERT_NE(rfuCheck, nullptr);
    EXPECT_EQ(rfuCheck->affected, std::vector<int>{93});
}

TEST(AnalyzeQuant, MonotonicityAndResidualTrend)
{
    PlateBuilder b = linearPlate();
    // The 20 ng/mL level averages 0.05 + 0.20 + 0.002 = 0.252, so 0.30 at 10 ng/mL makes the
    // sequence rise, fall and rise again.
    b.value("C1", 0.30).value("C2", 0.30); // the 10 ng/mL level now reads above 20 ng/mL
    const QuantResult r = analyzeQuant(b.plate(), config());
    const QcCheck* check = findCheck(r, "monotonicity");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->level, "fail");
    EXPECT_EQ(check->measured, "not monotonic");
    const QcCheck* trend = findCheck(r, "residual-trend");
    ASSERT_NE(trend, nullptr);
    // The expected level is taken from the runs test of the same result. The test ties the check
    // to that statistic without fixing whether this particular plate is significant.
    EXPECT_EQ(trend->level, r.confidence.runsTest.significant ? "warn" : "pass");
}

// Five levels satisfy the 4-parameter model, so there is no error: the analysis returns a result
// that is marked as not converged, without a band. Both asymptotes equal 1, so even a signal of
// exactly 1 has no concentration.
TEST(AnalyzeQuant, FlatLogisticFitWarnsAndStillReports)
{
    PlateBuilder b;
    for (int k = 0; k < 5; ++k) {
        b.standard(("A" + std::to_string(k + 1)).c_str(), 1.0, "S" + std::to_string(k), 10.0 * (k + 1));
    }
    b.unknown("B1", 1.0, "U");
    const QuantResult r = analyzeQuant(b.plate(), config("fourPL"));
    EXPECT_FALSE(r.fit.converged);
    EXPECT_EQ(r.warnings,
              (std::vector<std::string>{
                  "No blank wells \u2014 signals are treated as already blank-corrected.",
                  "The fit did not converge: All signal values are identical: there is no dose-response to fit, and "
                  "the Hill slope and EC50 are unidentifiable. The curve is drawn dashed."}));
    EXPECT_FALSE(r.band.has_value());
    EXPECT_EQ(r.unknowns[0].interp.rangeFlag, "noFit");
    EXPECT_EQ(r.unknowns[0].interp.failureReason,
              "Signal is outside the fitted asymptotes (1 to 1); no concentration is defined here.");
}

// Each value is finite on its own and only the reference subtraction overflows. The message then
// names the well without a number, unlike the next test, where the offending reading can be
// quoted.
TEST(AnalyzeQuant, NonFiniteSignalsNeverCrash)
{
    // 1e308 − (−1e308) overflows to +Infinity in an unknown, a standard and a blank.
    for (const char* well : {"G1", "C1", "A1"}) {
        for (const char* model : {"linear", "quadratic", "fourPL", "logLinear"}) {
            SCOPED_TRACE(std::string(well) + " " + model);
            PlateBuilder b = linearPlate();
            // Every other well has no reference and keeps its primary value, so a single well
            // carries the overflow.
            std::vector<std::optional<double>> reference(96);
            reference[PlateBuilder::index(well)] = -1e308;
            b.value(well, 1e308).addRead("ref", reference);
            QuantConfig c = config(model);
            c.referenceReadId = "ref";
            const QuantOutcome outcome = analyzeQuantOutcome(b.plate(), c);
            EXPECT_FALSE(outcome.result);
            EXPECT_EQ(outcome.error, "The signal of well " + std::string(well)
                                         + " is too large to analyse without overflow; the largest the analysis "
                                           "takes is 1e+150.");
        }
    }
}

TEST(AnalyzeQuant, AValueTooLargeForTheArithmeticIsItsOwnErrorNamingTheWell)
{
    struct Case {
        const char* name;
        // Applied to a fresh linearPlate for each combination of model and weighting, so the cases
        // cannot affect one another.
        std::function<void(PlateBuilder&)> poison;
        std::string message;
    } cases[] = {
        {"standard reading", [](PlateBuilder& b) { b.value("C1", 1.7e308); },
         "The signal of well C1 (1.7e+308) is too large to analyse without overflow; the largest the analysis "
         "takes is 1e+150."},
        {"unknown reading", [](PlateBuilder& b) { b.value("G2", 1e200); },
         "The signal of well G2 (1e+200) is too large to analyse without overflow; the largest the analysis takes "
         "is 1e+150."},
        {"blank reading", [](PlateBuilder& b) { b.value("A2", -1e160); },
         "The signal of well A2 (-1e+160) is too large to analyse without overflow; the largest the analysis "
         "takes is 1e+150."},
        {"standard concentration", [](PlateBuilder& b) { b.standard("F1", 0.9, "S5", 1e200); },
         "The concentration of well F1 (1e+200) is too large to analyse without overflow; the largest the "
         "analysis takes is 1e+150."},
        {"dilution", [](PlateBuilder& b) { b.unknown("G1", 0.35, "U1", 1e300); },
         "The dilution factor of well G1 (1e+300) is too large to analyse without overflow; the largest the "
         "analysis takes is 1e+150."},
    };
    for (const Case& c : cases) {
        // The plate has five levels and fivePL needs six, yet the size message is still the one
        // expected. This fixes the order: magnitudes are checked before the levels are counted.
        for (const char* model : {"linear", "quadratic", "fourPL", "fivePL", "logLinear"}) {
            for (const char* weighting : {"none", "1/y2", "replicateVariance"}) {
                SCOPED_TRACE(std::string(c.name) + " " + model + " " + weighting);
                PlateBuilder b = linearPlate();
                c.poison(b);
                const QuantOutcome outcome = analyzeQuantOutcome(b.plate(), config(model, weighting));
                EXPECT_FALSE(outcome.result);
                EXPECT_EQ(outcome.error, c.message);
            }
        }
    }
    // The largest the analysis takes still gives finite numbers throughout.
    PlateBuilder b = linearPlate();
    // 1e150 itself is accepted. Its square is 1e300, still inside the range of a double, which
    // ends near 1.8e308.
    b.value("G1", 1e150).value("G2", 1e150);
    const QuantOutcome outcome = analyzeQuantOutcome(b.plate(), config());
    ASSERT_TRUE(outcome.result) << outcome.error;
    // A concentration that was withheld counts as 0 here, so the line fails only on an infinite or
    // NaN value.
    EXPECT_TRUE(std::isfinite(outcome.result->unknowns[0].interp.finalConcentration.value_or(0)));
    // An excluded or unassigned well does not enter the analysis.
    PlateBuilder excluded = linearPlate();
    excluded.value("C1", 1.7e308).exclude("C1").value("H12", 1.7e308);
    EXPECT_TRUE(analyzeQuantOutcome(excluded.plate(), config()).result);
}

/// linearPlate in triplicate (column 3 added), with a wild third replicate
/// in the 40 ng/mL level (E3) and in the unknown (G3).
PlateBuilder plateWithWildReplicates()
{
    PlateBuilder b = linearPlate();
    const double levels[] = {0, 10, 20, 40, 80};
    const char* rows[] = {"B", "C", "D", "E", "F"};
    for (int k = 0; k < 5; ++k) {
        const double mean = 0.05 + 0.01 * levels[k] + (k % 2 == 0 ? 0.002 : -0.002);
        // The third replicate reads the mean of its level exactly, so the level means of
        // linearPlate stay unchanged.
        b.standard((std::string(rows[k]) + "3").c_str(), mean, "S" + std::to_string(k + 1), levels[k]);
    }
    // Has to follow the loop, which has just written 0.448 into E3; this call replaces both the
    // reading and the spec.
    b.standard("E3", 0.9, "S4", 40);
    b.unknown("G3", 0.70, "U1");
    return b;
}

TEST(AnalyzeQuant, ExcludingAWildReplicate)
{
    PlateBuilder b = plateWithWildReplicates();
    // The first analysis must run before the exclusions, because exclude() changes the builder's
    // plate in place.
    const QuantResult before = analyzeQuant(b.plate(), config());
    b.exclude("E3").exclude("G3");
    const QuantResult after = analyzeQuant(b.plate(), config());

    // The level keeps all three wells but averages the two left.
    const StandardLevelResult& s4Before = before.standards[3];
    const StandardLevelResult& s4After = after.standards[3];
    EXPECT_EQ(s4After.wells, (std::vector<int>{48, 49, 50}));
    EXPECT_NEAR(s4Before.meanSignal, (0.447 + 0.449 + 0.9) / 3, 1e-12);
    EXPECT_NEAR(s4After.meanSignal, 0.448, 1e-12);
    // 0.447, 0.449 and 0.9 have a mean near 0.599 and an SD near 0.261, about 44 % on the raw
    // signals. Without E3 the SD is 0.0014 over 0.448, about 0.3 %.
    EXPECT_GT(*s4Before.cvPercent, 40);
    EXPECT_LT(*s4After.cvPercent, 1);
    // The fit moves back to the line the other levels follow (slope 0.01 per ng/mL).
    EXPECT_GT(std::abs(before.fit.params[0] - 0.01), 3e-4);
    EXPECT_LT(std::abs(after.fit.params[0] - 0.01), 1e-4);
    EXPECT_GT(after.confidence.rSquared, before.confidence.rSquared);
    // The unknown: two replicates averaged, three wells counted.
    const UnknownSample& u = after.unknowns[0];
    EXPECT_EQ(u.wellLabels, (std::vector<std::string>{"G1", "G2", "G3"}));
    EXPECT_EQ(u.interp.replicateStats.n, 2);
    EXPECT_EQ(u.interp.trace[0].substituted, "\u0233 = (0.3500 + 0.3700)/2 = 0.3600");
    EXPECT_EQ(u.interp.trace[0].inputs.size(), 2u);
    // The verdict: the flagged level and sample disappear from their checks.
    EXPECT_EQ(findCheck(before, "standard-cv")->level, "warn");
    EXPECT_EQ(findCheck(before, "standard-cv")->affected, (std::vector<int>{48, 49, 50}));
    EXPECT_EQ(findCheck(before, "unknown-cv")->level, "fail");
    EXPECT_EQ(findCheck(before, "unknown-cv")->affected, (std::vector<int>{72, 73, 74}));
    EXPECT_EQ(before.qc.overall, "fail");
    EXPECT_EQ(findCheck(after, "standard-cv")->level, "pass");
    EXPECT_EQ(findCheck(after, "unknown-cv")->level, "pass");
    EXPECT_EQ(findCheck(after, "single-replicate"), nullptr);
    EXPECT_EQ(after.qc.overall, "pass");
    EXPECT_EQ(after.qc.headline, "This run is usable.");
}

TEST(AnalyzeQuant, ExcludedWellsLikeWellsWithoutAReading)
{
    PlateBuilder b = linearPlate();
    // If A4 counted, the blank mean would be (0.15 + 0.5) / 4 = 0.1625 instead of 0.05.
    b.blank("A4", 0.5).exclude("A4"); // a wild blank
    b.unknown("H1", 0.2, "U2").unknown("H2", 0.21, "U2").exclude("H1");
    b.unknown("H5", 0.2, "U3").exclude("H5");     // every well excluded: skipped
    b.standard("H9", 0.1, "S9", 5).exclude("H9"); // a whole level excluded: skipped
    const QuantResult r = analyzeQuant(b.plate(), config());
    EXPECT_EQ(r.blankN, 3);
    EXPECT_DOUBLE_EQ(r.blankMean, 0.05);
    EXPECT_EQ(r.signalByWell[3], 0.5);
    EXPECT_EQ(levelKeys(r), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5"}));
    ASSERT_EQ(r.unknowns.size(), 2u);
    EXPECT_EQ(r.unknowns[1].sampleId, "U2");
    EXPECT_EQ(r.unknowns[1].wells, (std::vector<int>{84, 85}));
    EXPECT_EQ(r.unknowns[1].interp.replicateStats.n, 1);
    EXPECT_EQ(findCheck(r, "single-replicate"), nullptr); // U2 still has two wells
    // The excluded blank still lists among the blank wells of the trace.
    EXPECT_EQ(r.unknowns[0].interp.trace[1].inputs[0].source, "A1, A2, A3, A4");
    // Excluded wells are assigned, so never "empty with signal".
    EXPECT_EQ(findCheck(r, "empty-with-signal"), nullptr);
}

TEST(AnalyzeQuant, ReplicateVarianceWeighting)
{
    PlateBuilder b = linearPlate();
    QuantResult r = analyzeQuant(b.plate(), config("linear", "replicateVariance"));
    ASSERT_EQ(r.fit.weights.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Each level's duplicate differs by 0.002: SD = 0.002/√2, weight 1/SD² = 500000.
        EXPECT_NEAR(r.fit.weights[i], 500000, 1e-3);
    }
    EXPECT_TRUE(r.fit.excludedPoints.empty());
    EXPECT_EQ(r.fit.weightingScheme, "replicateVariance");

    // A level with one reading has no SD; a level whose readings agree has SD 0.
    b.value("C2", std::nullopt).value("E2", b.plate().reads[0].values[PlateBuilder::index("E1")]);
    // S6 is a sixth level. Two levels lose their weight below, so four points, 0, 20, 80 and 85,
    // are left for the line. The excluded points keep their index among all levels, here 1 and 3.
    b.standard("H1", 0.90, "S6", 85).standard("H2", 0.91, "S6", 85);
    r = analyzeQuant(b.plate(), config("linear", "replicateVariance"));
    ASSERT_EQ(r.fit.excludedPoints.size(), 2u);
    EXPECT_EQ(r.fit.excludedPoints[0].index, 1u);
    // The y value is taken from the result and printed with plainNumber, so the expected text
    // follows the exact double instead of a rounded 0.097.
    EXPECT_EQ(r.fit.excludedPoints[0].reason,
              "Weight for point 1 (x=10, y=" + plainNumber(r.standards[1].blankCorrectedSignal)
                  + ", scheme=replicateVariance) is not finite and was excluded from the fit.");
    EXPECT_EQ(r.fit.excludedPoints[1].index, 3u);
    EXPECT_EQ(r.fit.xs, (std::vector<double>{0, 20, 80, 85}));
    // Direct callers without the SDs still get the precondition error.
    EXPECT_THROW_MSG(fitLinear({{0, 0}, {1, 1}, {2, 2}}, FitOptions{"replicateVariance", std::nullopt}),
                     "The 'replicateVariance' scheme requires replicateSd.");
}

// The weights depend on the fitted values, so even models with a closed-form solution have to be
// fitted repeatedly under this scheme, and they report convergence like the others.
TEST(AnalyzeQuant, ReweightedClosedFormFits)
{
    for (const char* model : {"linear", "quadratic"}) {
        SCOPED_TRACE(model);
        const QuantResult r = analyzeQuant(linearPlate().plate(), config(model, "1/yhat2"));
        EXPECT_EQ(r.fit.weightingScheme, "1/yhat2");
        EXPECT_TRUE(r.fit.converged);
        // The zero level's fitted value is near 0, so it carries by far the largest weight.
        EXPECT_EQ(r.fit.weights.size(), 5u);
        EXPECT_GT(r.fit.weights[0], r.fit.weights[4]);
    }
}

} // namespace
} // namespace kestrine
