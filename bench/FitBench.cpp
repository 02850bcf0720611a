// Fitting engine timings: the calibration fits of one plate's standards and
// the statistics drawn around them.

#include "fit/CalibrationModel.h"
#include "fit/Statistics.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kestrine;

namespace {

// 8 levels × 2 replicates on a curve, with a fixed ±2 % alternating scatter.
std::vector<DataPoint> standards(const CalibrationModel& model, const Vector& truth)
{
    const double levels[] = {0.5, 1.5, 4.5, 13.5, 40.5, 121.5, 364.5, 1093.5};
    std::vector<DataPoint> points;
    int k = 0;
    for (double x : levels) {
        for (int replicate = 0; replicate < 2; ++replicate, ++k) {
            // k numbers the 16 points and the offsets depend only on it, so each run fits the same
            // data. The first four points get +2 %, +1.05 %, -1.5 % and -1.4 %.
            const double scatter = (k % 3 == 0 ? 0.02 : -0.015) * (replicate == 0 ? 1 : -0.7);
            points.push_back({x, model.fn(x, truth) * (1 + scatter)});
        }
    }
    return points;
}

// The points are built before the loop, so only the driver call is timed. truth has to list its
// parameters in the order model.fn reads them, and driver should fit that same model.
void runFit(benchmark::State& state, FitDriver driver, const CalibrationModel& model, const Vector& truth,
            const char* weighting)
{
    const std::vector<DataPoint> points = standards(model, truth);
    const FitOptions options{weighting, std::nullopt};
    int iterations = 0;
    for (auto _ : state) {
        FitResult fit = driver(points, options);
        // Each pass fits the same points, so the count kept from the last pass is reported for the
        // run.
        iterations = fit.iterations;
        benchmark::DoNotOptimize(fit);
    }
    state.counters["solverIterations"] = iterations;
}

void BM_FitFourPL(benchmark::State& state)
{
    runFit(state, fitFourPL, fourPLModel(), {0.05, 1.3, 20, 2.5}, "none");
}
BENCHMARK(BM_FitFourPL)->Unit(benchmark::kMicrosecond);

// Same curve and points as BM_FitFourPL; only the weighting differs, so the gap between the two
// timings is its cost.
void BM_FitFourPLYHat2(benchmark::State& state)
{
    runFit(state, fitFourPL, fourPLModel(), {0.05, 1.3, 20, 2.5}, "1/yhat2");
}
BENCHMARK(BM_FitFourPLYHat2)->Unit(benchmark::kMicrosecond);

void BM_FitFivePL(benchmark::State& state)
{
    runFit(state, fitFivePL, fivePLModel(), {0.05, 1.1, 30, 2.5, 0.6}, "none");
}
BENCHMARK(BM_FitFivePL)->Unit(benchmark::kMicrosecond);

// Eight two-fold levels in duplicate on the lower part of a sigmoid whose
// asymmetry lies past its bound: the first run stops at the iteration limit
// and is continued with g held on its upper bound.
std::vector<DataPoint> lowerHalfOfASigmoid()
{
    const Vector truth{0.0, 0.8, 90, 2.05, 14};
    std::vector<DataPoint> points;
    int k = 0;
    for (int level = 0; level < 8; ++level) {
        const double x = 0.048828125 * std::pow(2.0, level);
        for (int replicate = 0; replicate < 2; ++replicate, ++k) {
            const double scatter = (k % 3 == 0 ? 0.03 : -0.02) * (replicate == 0 ? 1 : -0.7);
            points.push_back({x, fivePLModel().fn(x, truth) * (1 + scatter)});
        }
    }
    return points;
}

void runPoints(benchmark::State& state, const std::vector<DataPoint>& points, const char* weighting)
{
    const FitOptions options{weighting, std::nullopt};
    FitResult last;
    for (auto _ : state) {
        FitResult fit = fitFivePL(points, options);
        benchmark::DoNotOptimize(fit);
        last = std::move(fit);
    }
    state.counters["solverIterations"] = last.iterations;
    state.counters["startsTried"] = last.startsTried;
    state.counters["converged"] = last.converged ? 1 : 0;
    state.counters["heldOnABound"] = static_cast<double>(last.atBounds.size());
}

void BM_FitFivePLHeldOnABound(benchmark::State& state)
{
    runPoints(state, lowerHalfOfASigmoid(), "none");
}
BENCHMARK(BM_FitFivePLHeldOnABound)->Unit(benchmark::kMicrosecond);

// The lower part of a sigmoid with a dip at the fourth level: neither the
// first start nor its continuation converges, so all twelve further starts run.
void BM_FitFivePLFurtherStarts(benchmark::State& state)
{
    const std::vector<DataPoint> points{{0.0625, 0.0646}, {0.125, 0.111}, {0.25, 0.1207}, {0.5, 0.1037},
                                        {1, 0.1749},      {2, 0.3318},    {4, 0.5443},    {8, 0.9482}};
    runPoints(state, points, "1/y2");
}
BENCHMARK(BM_FitFivePLFurtherStarts)->Unit(benchmark::kMicrosecond);

// A straight line: no start converges, so every start runs to its limits.
void BM_FitFourPLNoStartConverges(benchmark::State& state)
{
    std::vector<DataPoint> points;
    for (int i = 1; i <= 8; ++i) {
        points.push_back({10.0 * i, 0.101 * i});
        points.push_back({10.0 * i, 0.099 * i});
    }
    const FitOptions options{"none", std::nullopt};
    FitResult last;
    for (auto _ : state) {
        FitResult fit = fitFourPL(points, options);
        benchmark::DoNotOptimize(fit);
        last = std::move(fit);
    }
    state.counters["startsTried"] = last.startsTried;
    state.counters["converged"] = last.converged ? 1 : 0;
}
BENCHMARK(BM_FitFourPLNoStartConverges)->Unit(benchmark::kMicrosecond);

// The slowest path through the drivers: 1536 standards (768 levels in
// duplicate) on a straight line, fitted with the 5PL under 1/yhat2. Nothing
// converges; the further starts stop at the solver work they are given.
void BM_FitFivePL1536StandardsNoStartConverges(benchmark::State& state)
{
    std::vector<DataPoint> points;
    for (int i = 1; i <= 768; ++i) {
        points.push_back({0.1 * i, 0.00101 * i});
        points.push_back({0.1 * i, 0.00099 * i});
    }
    runPoints(state, points, "1/yhat2");
}
BENCHMARK(BM_FitFivePL1536StandardsNoStartConverges)->Unit(benchmark::kMillisecond);

void BM_FitLinear(benchmark::State& state)
{
    runFit(state, fitLinear, linearModel(), {0.002, 0.05}, "none");
}
BENCHMARK(BM_FitLinear)->Unit(benchmark::kMicrosecond);

void BM_FitQuadratic(benchmark::State& state)
{
    runFit(state, fitQuadratic, quadraticModel(), {-1e-6, 0.002, 0.05}, "none");
}
BENCHMARK(BM_FitQuadratic)->Unit(benchmark::kMicrosecond);

void BM_FitLogLinear(benchmark::State& state)
{
    runFit(state, fitLogLinear, logLinearModel(), {-3.32, 35}, "none");
}
BENCHMARK(BM_FitLogLinear)->Unit(benchmark::kMicrosecond);

void BM_TQuantile(benchmark::State& state)
{
    // Argument 0 times few degrees of freedom (3), argument 1 very many (100,000).
    const double dof = state.range(0) == 0 ? 3 : 1e5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tQuantile(0.975, dof));
    }
}
BENCHMARK(BM_TQuantile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PredictionBand(benchmark::State& state)
{
    // Fitted once outside the loop, so the timing covers the band alone.
    const FitResult fit = fitFourPL(standards(fourPLModel(), {0.05, 1.3, 20, 2.5}));
    std::vector<double> xs;
    for (int i = 0; i < 120; ++i) {
        // Spaces 120 points evenly in log x over the range of the standards: i = 0 gives 0.5, i =
        // 119 gives 1093.5, and each step multiplies x by about 1.067.
        xs.push_back(0.5 * std::exp(i * std::log(1093.5 / 0.5) / 119));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(predictionBand(fit, fourPLModel().fn, fourPLModel().jacobian, xs));
    }
}
BENCHMARK(BM_PredictionBand)->Unit(benchmark::kMicrosecond);

void BM_SummarizeFit(benchmark::State& state)
{
    // The fit is only input here and stays outside the timed loop.
    const FitResult fit = fitFourPL(standards(fourPLModel(), {0.05, 1.3, 20, 2.5}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(summarizeFit(fit));
    }
}
BENCHMARK(BM_SummarizeFit)->Unit(benchmark::kMicrosecond);

} // namespace
