// Timing of the quantitation: each demo with its stored settings, and a
// full 1536-well plate under 4PL with 1/y² weighting, with and without its
// confidence intervals and precision profile.

#include "analysis/PrecisionProfile.h"
#include "analysis/Quantitation.h"
#include "analysis/UnknownInterval.h"
#include "model/DemoWorkbooks.h"
#include "model/Mulberry32.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace kestrine {
namespace {

/// 16 two-fold standard levels in triplicate and 480 unknowns in duplicate
/// on a 1536-well plate, read off a four-parameter logistic with 3 % noise.
Plate largePlate()
{
    const auto signal = [](double x) { return 3.2 + (0.06 - 3.2) / (1 + std::pow(x / 400, 1.1)); };
    Mulberry32 rng(7);
    Plate plate;
    plate.id = "bench-plate";
    plate.format = 1536;
    Read read;
    read.id = "bench-read";
    read.values.assign(1536, std::nullopt);
    int well = 0;
    for (int level = 0; level < 16; ++level) {
        const double concentration = 20000 / std::pow(2.0, level);
        for (int r = 0; r < 3; ++r, ++well) {
            read.values[well] = rng.withNoise(signal(concentration), 0.03);
            WellSpec spec;
            spec.role = "standard";
            spec.sampleId = "STD" + std::to_string(level + 1);
            spec.concentration = concentration;
            spec.unit = "pg/mL";
            plate.layout.assignments[well] = spec;
        }
    }
    for (int sample = 0; sample < 480; ++sample) {
        const double truth = 5 * std::pow(1.015, sample);
        for (int r = 0; r < 2; ++r, ++well) {
            read.values[well] = rng.withNoise(signal(truth), 0.03);
            WellSpec spec;
            spec.role = "unknown";
            spec.sampleId = "S" + std::to_string(sample + 1);
            spec.dilutionFactor = 2;
            plate.layout.assignments[well] = spec;
        }
    }
    plate.reads.push_back(std::move(read));
    return plate;
}

void BM_AnalyzeBcaDemo(benchmark::State& state)
{
    const Workbook demo = buildDemoWorkbooks().bca;
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyzeQuant(demo.plates[0], demo.analyses[0].config));
    }
}
BENCHMARK(BM_AnalyzeBcaDemo)->Unit(benchmark::kMicrosecond);

void BM_AnalyzeElisaDemo(benchmark::State& state)
{
    const Workbook demo = buildDemoWorkbooks().elisa;
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyzeQuant(demo.plates[0], demo.analyses[0].config));
    }
}
BENCHMARK(BM_AnalyzeElisaDemo)->Unit(benchmark::kMicrosecond);

QuantConfig largePlateConfig()
{
    QuantConfig config;
    config.modelId = "fourPL";
    config.weighting = "1/y2";
    return config;
}

// The whole analysis, with the 95 % intervals and the precision profile
// (argument 1) and without them (0): the difference is their share.
void BM_Analyze1536WellPlate4PL(benchmark::State& state)
{
    const Plate plate = largePlate();
    const QuantConfig config = largePlateConfig();
    const QuantExtras extras{state.range(0) != 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyzeQuant(plate, config, extras));
    }
}
BENCHMARK(BM_Analyze1536WellPlate4PL)->ArgName("intervals")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The part of the above that the 95 % intervals of the 480 unknowns and the
// precision profile take: the band, its inversion for every unknown, the profile.
void BM_Intervals1536WellPlate4PL(benchmark::State& state)
{
    const QuantResult result = analyzeQuant(largePlate(), largePlateConfig());
    const CalibrationModel& model = fourPLModel();
    for (auto _ : state) {
        const CalibrationBand band(model, result.fit, result.calibratedRange);
        for (const UnknownSample& unknown : result.unknowns) {
            const InterpolationResult& interp = unknown.interp;
            if (interp.finalConcentration) {
                benchmark::DoNotOptimize(unknownInterval(
                    band, {interp.blankCorrectedMean, *interp.interpolatedAssayUnit, interp.replicateStats.n,
                           unknown.dilutionFactor, result.assayUnit, result.displayUnit, std::nullopt}));
            }
        }
        benchmark::DoNotOptimize(precisionProfile(band, model, result.fit.params, result.lloq, 2));
    }
}
BENCHMARK(BM_Intervals1536WellPlate4PL)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrine
