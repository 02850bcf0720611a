// Layout engine timings on the largest plate: a role change over all 1536
// wells (the edit, its undo entry and the validation the inspector runs
// after it), validation alone, and reading a 1536-line layout file.

#include "layout/LayoutCsv.h"
#include "store/LayoutEditor.h"
#include "layout/LayoutValidation.h"
#include "layout/SerialDilution.h"

#include <benchmark/benchmark.h>

namespace kestrine {
namespace {

constexpr PlateFormat kFormat = 1536;

// A 1536-well plate with a full read and a layout given by the series.
Workbook fullPlate(DilutionDirection direction)
{
    SerialDilutionParams params;
    params.wells.resize(kFormat);
    for (int i = 0; i < kFormat; ++i) {
        params.wells[static_cast<size_t>(i)] = i;
    }
    params.format = kFormat;
    params.topConcentration = 1e6;
    params.dilutionFactor = 1.5;
    params.unit = "ng/mL";
    params.direction = direction;

    Plate plate;
    plate.id = "p";
    plate.name = "Plate";
    plate.format = kFormat;
    plate.layout.assignments = computeSerialDilution(params).assignments;
    Read read;
    read.id = "r";
    for (int i = 0; i < kFormat; ++i) {
        read.values.push_back(0.05 + i * 0.001);
    }
    plate.reads.push_back(read);
    Workbook wb;
    wb.id = "wb";
    wb.name = "Bench";
    wb.plates.push_back(plate);
    return wb;
}

void BM_SetSelectionRoleAll1536(benchmark::State& state)
{
    const Workbook wb = fullPlate(DilutionDirection::Down);
    WorkbookStore workbook;
    workbook.loadWorkbook(wb);
    SelectionStore selection;
    selection.setFormat(kFormat);
    selection.selectAll();
    LayoutEditor editor(workbook, selection);
    int n = 0;
    for (auto _ : state) {
        editor.setSelectionRole("standard");
        auto issues = editor.validateActivePlate();
        benchmark::DoNotOptimize(issues);
        if (++n % 200 == 0) {
            // Keep the undo history from growing without bound.
            state.PauseTiming();
            workbook.loadWorkbook(wb);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SetSelectionRoleAll1536)->Unit(benchmark::kMillisecond);

void BM_ValidateLayout1536(benchmark::State& state)
{
    const auto direction = static_cast<DilutionDirection>(state.range(0));
    const Workbook wb = fullPlate(direction);
    const Plate& plate = wb.plates.front();
    const ValidateLayoutOptions options = validationOptionsFor(plate);
    for (auto _ : state) {
        auto issues = validateLayout(plate.layout, options);
        benchmark::DoNotOptimize(issues);
    }
}
// 0: 32 levels of 48 replicates; 2: every well its own level.
BENCHMARK(BM_ValidateLayout1536)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ParseLayoutCsv1536(benchmark::State& state)
{
    const Workbook wb = fullPlate(DilutionDirection::Serpentine);
    const std::string text = layoutToCsv(wb.plates.front().layout, kFormat);
    for (auto _ : state) {
        auto parsed = parseLayoutCsv(text, kFormat);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLayoutCsv1536)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrine
