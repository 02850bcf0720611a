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
