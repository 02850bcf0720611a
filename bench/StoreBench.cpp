// Library and workbook-file costs: storing a big workbook, listing a library
// of demo-sized workbooks, reading a big workbook's file back.

#include "model/DemoWorkbooks.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/WorkbookFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

/// A fresh folder for one benchmark, removed afterwards.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kestrine-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in its argument with the name it picked and creates the
        // directory, which is why it gets the writable buffer of pattern. The returned pointer
        // refers to that same buffer, so path has to copy it before pattern goes out of scope.
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The overload taking an error_code reports a failed removal through ec. The other one
        // throws, and an exception leaving a destructor ends the program.
        fs::remove_all(path, ec);
    }
};

/// 1536 wells, 50 kinetic reads, a fully assigned layout.
Workbook bigWorkbook()
{
    Workbook wb;
    wb.id = "big";
    wb.name = "Kinetic 1536";
    wb.createdAt = wb.updatedAt = "2026-01-01T00:00:00.000Z";
    wb.appVersion = "0.8.0";
    Plate plate;
    plate.id = "plate";
    plate.name = "Plate 1";
    plate.format = 1536;
    std::string raw;
    for (int r = 0; r < 50; ++r) {
        Read read;
        read.id = "read-" + std::to_string(r);
        read.label = "Read " + std::to_string(r + 1);
        read.kind = "kinetic";
        read.timeSeconds = 30.0 * r;
        for (int w = 0; w < 1536; ++w) {
            // Deterministic spread from 0.05 up to just under 3.05, the same on every run. Well 1
            // of read 0 gives 7919 / 100000 * 3 + 0.05 = 0.28757. The largest product sum is about
            // 17 million, well inside int.
            double v = 0.05 + 3.0 * ((w * 7919 + r * 104729) % 100000) / 100000.0;
            read.values.emplace_back(v);
            // A newline after column 47 turns each read into 32 lines of 48 values, so raw ends up
            // with 1600 lines for the 50 reads.
            raw += std::to_string(v) + (w % 48 == 47 ? "\n" : ",");
        }
        plate.reads.push_back(std::move(read));
    }
    for (int w = 0; w < 1536; ++w) {
        // Ids repeat every 48 wells, giving 32 replicates each. As 48 is a multiple of both 4 and
        // 8, wells sharing an id also share role and concentration. Standards sit at w % 8 of 0 or
        // 4, hence 1000 or 200 ng/mL: well 4 is S4 at 1000 / 5 = 200.
        plate.layout.assignments[w] = WellSpec{w % 4 == 0 ? "standard" : "unknown",
                                               "S" + std::to_string(w % 48),
                                               w % 4 == 0 ? std::optional<double>(1000.0 / (1 + w % 8)) : std::nullopt,
                                               std::string("ng/mL"),
                                               1.0,
                                               {},
                                               false};
    }
    plate.source = PlateSource{"kinetic.csv",
                               static_cast<double>(raw.size()),
                               std::string(64, 'a'),
                               wb.createdAt,
                               "generic",
                               "1",
                               raw,
                               {0, 31, 0, 47},
                               false};
    wb.plates.push_back(std::move(plate));
    return wb;
}

void BM_StoreBigWorkbook(benchmark::State& state)
{
    TempFolder folder;
    // Declared after folder and therefore destroyed first, so the library is gone before its
    // directory is deleted. Keep this order.
    LibraryDatabase library(folder.path / "kestrine.db");
    const Workbook wb = bigWorkbook();
    for (auto _ : state) {
        // The id is "big" in every pass, so only the first pass stores an id this library has not
        // been given before.
        library.putWorkbookRecord(wb);
    }
}
BENCHMARK(BM_StoreBigWorkbook)->Unit(benchmark::kMillisecond);

void BM_ListLibraryOf200DemoWorkbooks(benchmark::State& state)
{
    TempFolder folder;
    LibraryDatabase library(folder.path / "kestrine.db");
    DemoWorkbooks demos = buildDemoWorkbooks();
    for (int i = 0; i < 200; ++i) {
        Workbook wb = i % 2 == 0 ? demos.bca : demos.elisa;
        // The copies come from just two demos, 100 of each, so each needs an id of its own to
        // count as a separate record.
        wb.id = "demo-" + std::to_string(i);
        library.putWorkbookRecord(wb);
    }
    for (auto _ : state) {
        // The list is created and destroyed inside the loop, so releasing it is part of the
        // measured time.
        auto listed = library.listWorkbookRecords();
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_ListLibraryOf200DemoWorkbooks)->Unit(benchmark::kMillisecond);

void BM_ParseBigWorkbookFile(benchmark::State& state)
{
    // Serialized once before the loop, so the timing covers parsing alone.
    const std::string text = workbookFileText(bigWorkbook());
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        OpenedWorkbook opened = parseWorkbookFile(text);
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_ParseBigWorkbookFile)->Unit(benchmark::kMillisecond);

// The text of a save: the record and both digests of every plate.
void BM_WriteBigWorkbookFile(benchmark::State& state)
{
    const Workbook wb = bigWorkbook();
    for (auto _ : state) {
        std::string text = workbookFileText(wb);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteBigWorkbookFile)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrine
