// Pathological standard sets through every model and every weighting, at the
// fit drivers and through the whole analysis: each ends in a result with a
// status and a one-sentence reason, or in one sentence saying why there is
// none, within a bounded time; never a crash, a number that is not one, or a
// converged fit with a weighted RSS that is not finite.

#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "analysis/ResultCells.h"
#include "fit/Statistics.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace kestrine {
namespace {

// Crosses each awkward standard set with the registered models and weighting options, and checks
// how each combination ends. The first sweep turns a set into loose points and calls the fit
// drivers directly, while the second lays the same set out on a plate and runs the whole analysis.
// A case is named by set name, model id and weighting id joined with commas, and that name serves
// as trace text, as the label of the slowest case and as the key into the table of pinned
// outcomes. Either sweep accepts a refusal as an ending, provided its text reads as one sentence.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// One standard level: its concentration and its replicate signals.
struct Level {
    // May be zero or negative: some sets do this on purpose to reach the models' refusals.
    double concentration;
    // Holds at least one value, possibly NaN or infinite; plateOf reads the first signal of two of
    // the levels without a check.
    std::vector<double> signals;
};

/// A pathological standard set, by name.
struct StandardSet {
    // Forms the first part of the case name, so renaming a set that has a pinned outcome means
    // changing the pinned key too.
    std::string name;
    std::vector<Level> levels;
};

// A rising four-parameter logistic from ~0.05 to ~2.5 over eight two-fold
// levels from 1.5625, in duplicate with ±1 % scatter; `scale` multiplies
// the concentrations and `signalScale` the signals.
std::vector<Level> sigmoid(double scale = 1, double signalScale = 1, int count = 8, int replicates = 2)
{
    // The midpoint moves with the concentrations, so x/c, and with it the shape of the curve, is
    // the same at 1e-12 as at 1e12; only the magnitudes change.
    const Vector truth{0.05, 1.2, 50 * scale, 2.5};
    std::vector<Level> levels;
    for (int i = 0; i < count; ++i) {
        // The exponent spans the same eight doublings whatever the count. With 8 levels x runs
        // 1.5625, 3.125, ... 200; with 768 levels each step is a factor of 2^(1/96) and the top is
        // about 397. The 8.0 keeps the division in floating point; integer division would merge
        // neighbouring levels.
        const double x = 1.5625 * scale * std::pow(2.0, i * 8.0 / count);
        const double y = fourPLModel().fn(x, truth) * signalScale;
        Level level{x, {}};
        for (int r = 0; r < replicates; ++r) {
            // Pairs straddle the curve, so the mean of an even number of replicates is y itself.
            // With a single replicate each signal is simply 1 % above the curve.
            level.signals.push_back(y * (r % 2 == 0 ? 1.01 : 0.99));
        }
        levels.push_back(level);
    }
    return levels;
}

std::vector<StandardSet> pathologicalSets()
{
    std::vector<StandardSet> sets;
    sets.push_back({"a clean sigmoid", sigmoid()});
    {
        std::vector<Level> flat = sigmoid();
        for (Level& level : flat) {
            // Replacing the replicates as well as the level means leaves no scatter inside a level
            // either, so each replicate standard deviation is zero.
            level.signals = {0.4, 0.4};
        }
        sets.push_back({"all signals equal", flat});
    }
    {
        std::vector<Level> noisyFlat = sigmoid();
        for (Level& level : noisyFlat) {
            level.signals = {0.4, 0.4};
        }
        // The two values average 0.4 like the other levels, up to rounding, so the means show no
        // response although the signals are not identical. This is also the one level with a
        // replicate standard deviation above zero.
        noisyFlat[3].signals = {0.40001, 0.39999};
        sets.push_back({"all level means equal", noisyFlat});
    }
    // Six points but two levels: a check that counted points would let the 5PL through with its
    // minimum of 6, while the pinned refusal counts levels.
    sets.push_back({"two levels only", {{1, {0.1, 0.11, 0.12}}, {10, {1.0, 1.1, 1.2}}}});
    // Six replicates at one concentration: enough points for a simple count, but no spread in x
    // from which to determine a slope.
    sets.push_back({"one level", {{5, {0.5, 0.52, 0.48, 0.51, 0.49, 0.5}}}});
    {
        std::vector<Level> negative = sigmoid();
        for (Level& level : negative) {
            for (double& s : level.signals) {
                // The highest signal of the sigmoid is about 2.13, so subtracting 3 puts the whole
                // set below zero and the 1/y weighting finds no usable point.
                s -= 3;
            }
        }
        sets.push_back({"negative signals", negative});
    }
    {
        std::vector<Level> zeroAndNegative = sigmoid();
        zeroAndNegative[0].concentration = 0;
        // Keeps the size of the level's own concentration and flips its sign. The 4PL refusal
        // names this standard, S2, and not the zero standard S1.
        zeroAndNegative[1].concentration = -3.125;
        sets.push_back({"zero and negative concentrations", zeroAndNegative});
    }
    {
        std::vector<Level> allNonPositive = sigmoid();
        for (Level& level : allNonPositive) {
            level.concentration = -level.concentration;
        }
        allNonPositive[0].concentration = 0;
        sets.push_back({"no positive concentration", allNonPositive});
    }
    {
        std::vector<Level> nan = sigmoid();
        // Third level, first replicate. In duplicate that is well index 2 * 2 + 0 = 4, the A5 of
        // the pinned refusal.
        nan[2].signals[0] = kNaN;
        sets.push_back({"a NaN signal", nan});
    }
    {
        std::vector<Level> inf = sigmoid();
        // Sixth level, second replicate: well index 5 * 2 + 1 = 11, the A12 of the pinned refusal.
        inf[5].signals[1] = kInf;
        sets.push_back({"an infinite signal", inf});
    }
    {
        std::vector<Level> nanLevel = sigmoid();
        // With both replicates gone the level has no mean at all. Index 4 is also the middle of
        // eight levels, so plateOf copies a NaN into the wells of unknown U1 as well.
        nanLevel[4].signals = {kNaN, kNaN};
        sets.push_back({"a level of NaN signals", nanLevel});
    }
    sets.push_back({"huge concentrations (1e12)", sigmoid(1e12)});
    sets.push_back({"huge signals (1e12)", sigmoid(1, 1e12)});
    sets.push_back({"tiny concentrations (1e-12)", sigmoid(1e-12)});
    sets.push_back({"tiny signals (1e-12)", sigmoid(1, 1e-12)});
    sets.push_back({"huge concentrations, tiny signals", sigmoid(1e12, 1e-12)});
    {
        std::vector<Level> decreasing = sigmoid();
        for (Level& level : decreasing) {
            for (double& s : level.signals) {
                // Mirrors the curve instead of negating it: signals fall from about 2.5 to about
                // 0.47 and stay positive, so this set tests direction apart from the
                // negative-signal case.
                s = 2.6 - s;
            }
        }
        sets.push_back({"a decreasing curve", decreasing});
    }
    {
        std::vector<Level> wild = sigmoid();
        // Changes the second replicate, so U1, which plateOf takes from the first replicate of
        // this middle level, keeps an ordinary signal.
        wild[4].signals[1] *= 40;
        sets.push_back({"one replicate wildly off", wild});
    }
    {
        std::vector<Level> wildNegative = sigmoid();
        // Its partner stays near 2, so the mean of the level is about -500000 and dwarfs the rest
        // of the curve.
        wildNegative[6].signals[0] = -1e6;
        sets.push_back({"one replicate hugely negative", wildNegative});
    }
    {
        // 1536 standards: 768 levels in duplicate.
        sets.push_back({"1536 standards", sigmoid(1, 1, 768, 2)});
    }
    {
        // A straight line, which no logistic start fits: every start runs to
        // its iteration limit, the slowest path through the drivers.
        std::vector<Level> straight;
        for (int i = 1; i <= 8; ++i) {
            straight.push_back({10.0 * i, {0.101 * i, 0.099 * i}});
        }
        sets.push_back({"a straight line", straight});
        std::vector<Level> longStraight;
        for (int i = 1; i <= 768; ++i) {
            // Same slope as the short line, 0.01 signal per unit of concentration, with the levels
            // packed from 0.1 to 76.8.
            longStraight.push_back({0.1 * i, {0.00101 * i, 0.00099 * i}});
        }
        sets.push_back({"1536 standards on a straight line", longStraight});
    }
    {
        // One replicate gives no standard deviation, which is why the 1/s² weighting is pinned as
        // leaving 0 of 8 points.
        std::vector<Level> single = sigmoid(1, 1, 8, 1);
        sets.push_back({"single replicates", single});
    }
    return sets;
}

// What a result may not show: text that came from a number that is not one.
bool readsAsNumber(const std::string& text)
{
    // Collects a run of letters in lower case. Comparing whole words lets "information" pass,
    // while "-inf" is caught because the sign is not a letter.
    std::string word;
    // Runs one position past the end, where a space stands in for the missing character; without
    // it a text ending in "nan" would never have its last word compared.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        // The cast matters for text such as "±" or "s²": where char is signed their bytes are
        // negative, and passing those to isalpha is undefined.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (word == "nan" || word == "inf" || word == "infinity") {
            return false;
        }
        word.clear();
    }
    return true;
}

bool isOneSentence(const std::string& text)
{
    // The emptiness test must come first, as back() needs a character. Full stops inside the text
    // are allowed because messages contain numbers such as -3.125.
    return !text.empty() && text.back() == '.' && text.find('\n') == std::string::npos;
}

bool allFinite(const Vector& values)
{
    // An empty vector passes.
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Appends one standard deviation per point, so entry i of replicateSd belongs to point i. The
// caller must pass an empty vector or the two fall out of step.
std::vector<DataPoint> pointsOf(const std::vector<Level>& levels, Vector* replicateSd)
{
    std::vector<DataPoint> points;
    for (const Level& level : levels) {
        const DescriptiveStats stats = descriptiveStats(level.signals);
        for (double s : level.signals) {
            // Replicates go in one by one, 16 points for eight duplicate levels, whereas the
            // analysis messages count 8 points for the same set.
            points.push_back({level.concentration, s});
            // A level without a standard deviation is marked NaN rather than zero, so it cannot be
            // mistaken for replicates that agree exactly.
            replicateSd->push_back(stats.sd.value_or(kNaN));
        }
    }
    return points;
}

Plate plateOf(const std::vector<Level>& levels)
{
    std::size_t wells = 0;
    for (const Level& level : levels) {
        wells += level.signals.size();
    }
    // Four wells are set aside for the unknowns: 16 standards need 20 wells and get a 96-well
    // plate. 1536 standards would need 1540 and still get 1536, the largest format here, so a set
    // must not hold more signals than that.
    const int format = wells + 4 <= 96 ? 96 : wells + 4 <= 384 ? 384 : 1536;
    Plate plate;
    plate.id = "p";
    plate.format = format;
    Read read;
    read.id = "r1";
    read.label = "A450";
    read.values.assign(static_cast<std::size_t>(format), std::nullopt);
    int well = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (double s : levels[i].signals) {
            // Wells fill consecutively without regard to levels, and the pinned well names depend
            // on this order. The index advances when the layout entry is stored below, so the
            // signal has to be written first.
            read.values[static_cast<std::size_t>(well)] = s;
            WellSpec spec;
            spec.role = "standard";
            spec.sampleId = "S" + std::to_string(i + 1);
            spec.concentration = levels[i].concentration;
            spec.unit = "ng/mL";
            plate.layout.assignments[well++] = spec;
        }
    }
    // Two unknowns of two wells each, read off the middle and the top level
    // (or where the plate is full, none).
    const Level& middle = levels[levels.size() / 2];
    // With eight levels the middle is index 4, the fifth level; with one level 1 / 2 = 0 and both
    // unknowns read the same standard. An empty set would have no level to refer to.
    const Level& top = levels.back();
    for (const auto& [id, signal] : {std::pair{"U1", middle.signals.front()}, std::pair{"U2", top.signals.front()}}) {
        // The bound on well is what leaves a full 1536-well plate without unknowns instead of
        // writing past its end.
        for (int r = 0; r < 2 && well < format; ++r) {
            read.values[static_cast<std::size_t>(well)] = signal;
            WellSpec spec;
            spec.role = "unknown";
            spec.sampleId = id;
            plate.layout.assignments[well++] = spec;
        }
    }
    plate.reads.push_back(std::move(read));
    return plate;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every pathological set ends within this, the slowest (1536 standards on a
// straight line, 5PL, 1/yhat2) in about 0.6 s on the development machine.
constexpr double kBoundMilliseconds = 3000.0 * test::timeFactor;

/// The slowest case seen by a sweep, printed at its end.
struct Slowest {
    double milliseconds = 0;
    std::string name;
    void note(double elapsed, const std::string& what)
    {
        // The strict comparison keeps the first of two equally slow cases.
        if (elapsed > milliseconds) {
            milliseconds = elapsed;
            name = what;
        }
    }
    // Printing from the destructor means the line also appears when a failed ASSERT leaves the
    // test early.
    ~Slowest() { std::printf("slowest: %s, %.1f ms\n", name.c_str(), milliseconds); }
};

/// How an analysis ended: "refused: {sentence}", "converged: {reason}" or
/// "not converged: {reason}".
std::string statusOf(const QuantOutcome& outcome)
{
    // A refusal carries no result, so this must be decided before the fit is read.
    if (!outcome.result) {
        return "refused: " + outcome.error;
    }
    return std::string(outcome.result->fit.converged ? "converged: " : "not converged: ") + outcome.result->fit.reason;
}

// The texts a person reads of a result, each of which must be composed
// without a number that is not one.
void expectReadable(const QuantResult& r, const QuantConfig& config)
{
    // An exception while composing text becomes a failure of this one case, and the sweep goes on
    // to the next.
    try {
        for (const FitSummaryRow& row : fitSummary(r)) {
            EXPECT_TRUE(readsAsNumber(row.value)) << row.label << ": " << row.value;
        }
        // Scans the serialized document as a whole, so a bad number is caught in fields that have
        // no check of their own here.
        EXPECT_TRUE(readsAsNumber(writeJson(toJson(r))));
        for (const std::string& line : conventionLines(r, config)) {
            EXPECT_TRUE(readsAsNumber(line)) << line;
        }
        for (const auto& row : reportResultsTable(r).rows) {
            for (const std::string& cell : row) {
                EXPECT_TRUE(readsAsNumber(cell)) << cell;
            }
        }
        for (const std::string& warning : r.warnings) {
            EXPECT_TRUE(readsAsNumber(warning)) << warning;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "composing the result failed: " << e.what();
    }
}

} // namespace

TEST(FitRobustness, EveryDriverEndsInAStatusAndASentence)
{
    Slowest slowest;
    for (const StandardSet& set : pathologicalSets()) {
        Vector replicateSd;
        // Also fills replicateSd, which the fits below read, so it has to run before the model
        // loop.
        const std::vector<DataPoint> points = pointsOf(set.levels, &replicateSd);
        for (const ModelRegistryEntry& entry : modelRegistry()) {
            for (const WeightingOption& weighting : weightingOptions()) {
                const std::string name = set.name + ", " + entry.id + ", " + weighting.id;
                SCOPED_TRACE(name);
                const Clock::time_point start = Clock::now();
                try {
                    const FitResult fit = entry.fit(points, {weighting.id, replicateSd});
                    const FitConfidence confidence = summarizeFit(fit);
                    EXPECT_TRUE(isOneSentence(fit.reason)) << fit.reason;
                    // Finite values are demanded of a converged fit only; the covariance and
                    // standard errors further down are checked whatever the status.
                    if (fit.converged) {
                        EXPECT_TRUE(std::isfinite(fit.chiSquare)) << fit.reason;
                        EXPECT_TRUE(allFinite(fit.params)) << fit.reason;
                        EXPECT_TRUE(allFinite(fit.residuals)) << fit.reason;
                        EXPECT_TRUE(std::isfinite(confidence.rSquared));
                    }
                    if (fit.covariance) {
                        for (const Vector& row : fit.covariance->rows()) {
                            EXPECT_TRUE(allFinite(row));
                        }
                    }
                    for (const std::optional<double>& se : confidence.parameterSE) {
                        // A missing standard error is a valid answer; a present one must be
                        // finite.
                        EXPECT_TRUE(!se || std::isfinite(*se));
                    }
                } catch (const Error& error) {
                    // An Error is the accepted way to refuse a set, as long as its text is one
                    // sentence. Other standard exceptions are reported as escapes.
                    EXPECT_TRUE(isOneSentence(error.what())) << error.what();
                } catch (const std::exception& other) {
                    ADD_FAILURE() << "escaped: " << other.what();
                }
                // Taken after the handlers, so refused cases are held to the time limit too. The
                // span includes the summary and the checks.
                const double elapsed = millisecondsSince(start);
                EXPECT_LT(elapsed, kBoundMilliseconds);
                slowest.note(elapsed, name);
            }
        }
    }
}

TEST(FitRobustness, EveryAnalysisEndsInAResultOrOneSentence)
{
    // How some of them end, word for word; every other one is held to the
    // same rules without its words pinned.
    const std::map<std::string, std::string> pinned = {
        {"a NaN signal, linear, none",
         "refused: The signal of well A5 is not a number; exclude the well or correct it to analyse the plate."},
        {"an infinite signal, fourPL, none",
         "refused: The signal of well A12 is too large to analyse without overflow; the largest the analysis takes "
         "is 1e+150."},
        {"zero and negative concentrations, fourPL, 1/y2",
         "refused: The 4-parameter logistic model takes no negative concentration: standard S2 is at -3.125 ng/mL."},
        {"zero and negative concentrations, linear, none", "converged: Closed-form solution."},
        {"negative signals, fivePL, 1/y",
         "refused: The 1/y weighting leaves 0 of 8 points with a usable weight; 5PL needs at least 6."},
        {"single replicates, linear, replicateVariance",
         "refused: The 1/s\u00B2 weighting leaves 0 of 8 points with a usable weight; Linear regression needs at "
         "least 3."},
        {"all signals equal, fourPL, 1/y2",
         "not converged: All signal values are identical: there is no dose-response to fit, and the Hill slope and "
         "EC50 are unidentifiable."},
        {"two levels only, fivePL, none",
         "refused: Need at least 6 standard levels for the 5-parameter logistic model (have 2)."},
        {"one replicate hugely negative, fourPL, none",
         "not converged: Lambda grew without bound: no step improves the fit from here."},
        {"1536 standards on a straight line, fivePL, 1/yhat2",
         "not converged: Reached the iteration limit without converging."},
        {"1536 standards, fourPL, 1/y2", "converged: Residual converged: further steps would not improve the fit "
                                         "meaningfully."},
    };
    // Counts the pinned cases met, so that a mistyped key cannot go unnoticed.
    std::size_t seen = 0;
    Slowest slowest;
    for (const StandardSet& set : pathologicalSets()) {
        const Plate plate = plateOf(set.levels);
        for (const ModelRegistryEntry& entry : modelRegistry()) {
            for (const WeightingOption& weighting : weightingOptions()) {
                const std::string name = set.name + ", " + entry.id + ", " + weighting.id;
                SCOPED_TRACE(name);
                QuantConfig config;
                config.modelId = entry.id;
                config.weighting = weighting.id;
                const Clock::time_point start = Clock::now();
                const QuantOutcome outcome = analyzeQuantOutcome(plate, config);
                // Stops the clock before the texts are composed, so the limit applies to the
                // analysis alone.
                const double elapsed = millisecondsSince(start);
                EXPECT_LT(elapsed, kBoundMilliseconds);
                slowest.note(elapsed, name);
                if (const auto it = pinned.find(name); it != pinned.end()) {
                    // Compares the whole status, prefix included, so a change from "refused" to
                    // "not converged" fails even if the sentence stays the same.
                    EXPECT_EQ(statusOf(outcome), it->second);
                    ++seen;
                }
                if (!outcome.result) {
                    EXPECT_TRUE(isOneSentence(outcome.error)) << outcome.error;
                    // Without a result there is no fit or report text to check.
                    continue;
                }
                const QuantResult& r = *outcome.result;
                EXPECT_TRUE(isOneSentence(r.fit.reason)) << r.fit.reason;
                if (r.fit.converged) {
                    EXPECT_TRUE(std::isfinite(r.fit.chiSquare));
                }
                expectReadable(r, config);
            }
        }
    }
    EXPECT_EQ(seen, pinned.size()); // every pinned name is a case of the sweep

    // The slowest path names what it left out.
    const std::vector<StandardSet> sets = pathologicalSets();
    // Looked up by name rather than position, so sets can be added or reordered freely.
    const auto straight = std::find_if(sets.begin(), sets.end(), [](const StandardSet& set) {
        return set.name == "1536 standards on a straight line";
    });
    ASSERT_NE(straight, sets.end());
    const QuantOutcome slow = analyzeQuantOutcome(plateOf(straight->levels), {"fivePL", "1/yhat2"});
    ASSERT_TRUE(slow.result);
    ASSERT_FALSE(slow.result->fit.notes.empty());
    // The 768 points are the level means of 1536 wells in duplicate. The note must be the last
    // one, so a note added after it would fail here.
    EXPECT_EQ(slow.result->fit.notes.back(),
              "2 of the 21 starts were tried, as many as a fit to 768 points has time for.");
}

} // namespace kestrine
