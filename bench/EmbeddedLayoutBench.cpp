// Timings of the tables an export carries beside its readings: a 1536-well
// Gen5 layout matrix with its [Concentration] rows, and a 1536-row qPCR
// sample table, each read as the importer reads a table it found; and the
// agreement with the instrument over a 1536-well plate of unknowns.

#include "analysis/InstrumentAgreement.h"
#include "analysis/Quantitation.h"
#include "import/EmbeddedLayout.h"
#include "import/InstrumentResults.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kestrine {
namespace {

constexpr PlateFormat kFormat = 1536;

RawRow rowOf(std::vector<std::string> cells)
{
    RawRow row;
    for (auto& cell : cells) {
        row.push_back(std::move(cell));
    }
    return row;
}

// "Layout" then the column numbers, then per plate row its ids, its
// Conc/Dil row and, in a Results matrix, a reading and a concentration row.
RawGrid gen5Tables(bool results)
{
    const PlateDimensions dims = plateDimensions(kFormat);
    RawGrid grid;
    grid.push_back(rowOf({results ? "Results" : "Layout"}));
    std::vector<std::string> numbers{""};
    for (int c = 1; c <= dims.cols; ++c) {
        numbers.push_back(std::to_string(c));
    }
    grid.push_back(rowOf(numbers));
    for (int r = 0; r < dims.rows; ++r) {
        std::vector<std::string> first{rowLetters(r)};
        std::vector<std::string> second{""};
        for (int c = 0; c < dims.cols; ++c) {
            if (results) {
                first.push_back("0." + std::to_string(100 + c));
                second.push_back(std::to_string(r * 10 + c) + ".125");
            } else {
                first.push_back(c < 3 ? "STD" + std::to_string(r + 1) : "SPL" + std::to_string(r * 16 + c / 3) + ":1");
                second.push_back(c < 3 ? std::to_string(1000 >> (r % 8)) : "0.5");
            }
        }
        first.push_back(results ? "450" : "Well ID");
        second.push_back(results ? "[Concentration]" : "Conc/Dil");
        grid.push_back(rowOf(first));
        grid.push_back(rowOf(second));
    }
    return grid;
}

RawGrid qpcrTable()
{
    RawGrid grid;
    grid.push_back(rowOf({"Well", "Well Position", "Sample Name", "Task", "Quantity"}));
    for (int well = 0; well < kFormat; ++well) {
        const bool standard = well % 12 < 2;
        grid.push_back(rowOf({std::to_string(well + 1), indexToLabel(well, kFormat), "S" + std::to_string(well / 3),
                              standard ? "STANDARD" : "UNKNOWN", std::to_string(well % 97) + ",000.125"}));
    }
    return grid;
}

Region whole(const RawGrid& grid)
{
    return Region{0, static_cast<int>(grid.size()) - 1, 0, static_cast<int>(widestRow(grid)) - 1};
}

void BM_Gen5Layout1536(benchmark::State& state)
{
    const RawGrid grid = gen5Tables(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(embeddedLayoutFromTable(grid, whole(grid), kFormat));
    }
}
BENCHMARK(BM_Gen5Layout1536)->Unit(benchmark::kMicrosecond);

void BM_Gen5Results1536(benchmark::State& state)
{
    const RawGrid grid = gen5Tables(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(instrumentResultsFromTable(grid, whole(grid), kFormat));
    }
}
BENCHMARK(BM_Gen5Results1536)->Unit(benchmark::kMicrosecond);

void BM_QpcrTable1536(benchmark::State& state)
{
    const RawGrid grid = qpcrTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(embeddedLayoutFromTable(grid, whole(grid), kFormat));
        benchmark::DoNotOptimize(instrumentResultsFromTable(grid, whole(grid), kFormat));
    }
}
BENCHMARK(BM_QpcrTable1536)->Unit(benchmark::kMicrosecond);

// The agreement alone, over the analysis of a 1536-well Gen5 plate.
void BM_InstrumentAgreement1536(benchmark::State& state)
{
    const RawGrid layoutGrid = gen5Tables(false);
    const RawGrid resultsGrid = gen5Tables(true);
    Plate plate;
    plate.id = "p";
    plate.format = kFormat;
    plate.layout = *embeddedLayoutFromTable(layoutGrid, whole(layoutGrid), kFormat);
    plate.instrumentResults = instrumentResultsFromTable(resultsGrid, whole(resultsGrid), kFormat);
    Read read;
    read.id = "r";
    read.values.resize(kFormat);
    for (int well = 0; well < kFormat; ++well) {
        const auto& spec = plate.layout.assignments.at(well);
        read.values[static_cast<size_t>(well)] = spec.concentration ? 0.001 * *spec.concentration + 0.05
                                                                    : 0.05 + 0.0001 * (well % 400);
    }
    plate.reads = {read};
    QuantConfig config;
    config.modelId = "linear";
    const QuantResult result = analyzeQuant(plate, config, QuantExtras{false});
    for (auto _ : state) {
        benchmark::DoNotOptimize(instrumentAgreement(plate, config, result));
    }
}
BENCHMARK(BM_InstrumentAgreement1536)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrine
