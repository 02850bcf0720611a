// Import timings: whole parseFile runs over synthetic exports of the shapes
// that stress detection.

#include "import/FileIntake.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kestrine {
namespace {

std::string number(unsigned seed)
{
    return "0." + std::to_string(1000 + seed * 7919 % 9000);
}

// About 2 MiB of tab-separated text: 20 plates of 96 wells, each under a
// long run of metadata lines whose commas and colons look like data.
std::string twoMebibyteExport()
{
    std::string text = "Software Version\t3.11.19\nExperiment File Path:\tC:\\data\\run.xpt\n";
    for (int plate = 0; plate < 20; ++plate) {
        for (int line = 0; text.size() < static_cast<size_t>(plate + 1) * 100'000; ++line) {
            text += "Procedure step " + std::to_string(line) + ":\tRead 1:450, 570, gain 100, delay 50 ms, shake, "
                    + "temperature 25.0 C, date 1/2/2024 10:00:00\t" + number(static_cast<unsigned>(line)) + "\n";
        }
        text += "\nRead 1:450\n\n\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n";
        for (int r = 0; r < 8; ++r) {
            text += std::string(1, static_cast<char>('A' + r));
            for (int c = 0; c < 12; ++c) {
                text += "\t" + number(static_cast<unsigned>(plate * 96 + r * 12 + c));
            }
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

std::string plate1536()
{
    std::string text = "Luminescence 1536\n\n";
    for (int c = 1; c <= 48; ++c) {
        text += "," + std::to_string(c);
    }
    text += "\n";
    for (int r = 0; r < 32; ++r) {
        text += r < 26 ? std::string(1, static_cast<char>('A' + r))
                       : "A" + std::string(1, static_cast<char>('A' + r - 26));
        for (int c = 0; c < 48; ++c) {
            text += "," + std::to_string(1000 + r * 48 + c);
        }
        text += "\n";
    }
    return text;
}

std::string bareNumbers(int rows, int cols)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            text += (c ? "," : "") + number(static_cast<unsigned>(r * cols + c));
        }
        text += "\n";
    }
    return text;
}

std::string longList(int rows)
{
    std::string text = "Well,Sample,Value,Cq\n";
    for (int i = 0; i < rows; ++i) {
        int well = i % 384;
        text += std::string(1, static_cast<char>('A' + well / 24)) + std::to_string(well % 24 + 1) + ",S"
                + std::to_string(i) + "," + number(static_cast<unsigned>(i)) + "," + std::to_string(20 + i % 15)
                + ".5\n";
    }
    return text;
}

// A Gen5 kinetic table: a time and a temperature column before 384 well
// labels, 1500 frames, then a stacked results matrix (two lines per row).
std::string gen5KineticTable()
{
    std::string text = "Software Version\t3.11.19\nPlate Number\tPlate 1\n\n600\n\nTime\tT\xC2\xB0 600";
    for (int w = 0; w < 384; ++w) {
        text += "\t" + std::string(1, static_cast<char>('A' + w / 24)) + std::to_string(w % 24 + 1);
    }
    text += "\n";
    for (int f = 0; f < 1500; ++f) {
        text += std::to_string(f / 60) + ":" + (f % 60 < 10 ? "0" : "") + std::to_string(f % 60) + ":00\t37.0";
        for (int w = 0; w < 384; ++w) {
            text += "\t" + number(static_cast<unsigned>(f * 384 + w));
        }
        text += "\n";
    }
    text += "\nResults\n";
    for (int c = 1; c <= 24; ++c) {
        text += "\t" + std::to_string(c);
    }
    text += "\n";
    for (int r = 0; r < 16; ++r) {
        for (int line = 0; line < 2; ++line) {
            text += line == 0 ? std::string(1, static_cast<char>('A' + r)) : "";
            for (int c = 0; c < 24; ++c) {
                text += "\t" + (line == 0 ? number(static_cast<unsigned>(r * 24 + c)) : std::string("MISSED"));
            }
            text += line == 0 ? "\tMax V [600]\n" : "\t[Concentration]\n";
        }
    }
    return text;
}

void runParse(benchmark::State& state, const std::string& name, const std::string& bytes)
{
    ImportedFile file{name, static_cast<double>(bytes.size()), bytes};
    for (auto _ : state) {
        ImportProposal proposal = parseFile(file);
        benchmark::DoNotOptimize(proposal.blocks.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ParseTwoMebibyteExport(benchmark::State& state)
{
    static const std::string bytes = twoMebibyteExport();
    runParse(state, "export.txt", bytes);
}
BENCHMARK(BM_ParseTwoMebibyteExport)->Unit(benchmark::kMillisecond);

// About 2 MiB of a Gen5-like export holding some 2,700 small plate sections:
// four metadata lines, a header and eight rows of four-decimal readings each
// (the shape of /work/shared/perf/make_export_2mib.py).
std::string manyPlateExport(size_t bytes = 2u * 1024 * 1024)
{
    std::string text;
    unsigned seed = 1;
    int lines = 0;
    while (text.size() < bytes) {
        text += "Software Version\t3.12\nPlate Number\tPlate " + std::to_string(lines) + "\nRead 1:450\n\n";
        text += "\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n";
        for (char r = 'A'; r <= 'H'; ++r) {
            text += r;
            for (int c = 0; c < 12; ++c) {
                seed = seed * 1103515245u + 12345u;
                const unsigned v = (seed >> 8) % 30000;
                text += "\t" + std::to_string(v / 10000) + "." + std::to_string(10000 + v % 10000).substr(1);
            }
            text += "\n";
        }
        text += "\n";
        lines += 14;
    }
    return text;
}

void BM_ParseManyPlateExport(benchmark::State& state)
{
    static const std::string bytes = manyPlateExport();
    runParse(state, "export-2mib.txt", bytes);
}
BENCHMARK(BM_ParseManyPlateExport)->Unit(benchmark::kMillisecond);

// The same shape at 20 MB: some 27,000 plate sections, each a plate of its own.
void BM_ParseTwentyMegabyteExport(benchmark::State& state)
{
    static const std::string bytes = manyPlateExport(20'000'000);
    runParse(state, "export-20mb.txt", bytes);
}
BENCHMARK(BM_ParseTwentyMegabyteExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Parse1536WellExport(benchmark::State& state)
{
    static const std::string bytes = plate1536();
    runParse(state, "plate1536.csv", bytes);
}
BENCHMARK(BM_Parse1536WellExport)->Unit(benchmark::kMillisecond);

void BM_ParseBareGrid2000x60(benchmark::State& state)
{
    static const std::string bytes = bareNumbers(2000, 60);
    runParse(state, "numbers.csv", bytes);
}
BENCHMARK(BM_ParseBareGrid2000x60)->Unit(benchmark::kMillisecond);

void BM_ParseLongList50000(benchmark::State& state)
{
    static const std::string bytes = longList(50'000);
    runParse(state, "long.csv", bytes);
}
BENCHMARK(BM_ParseLongList50000)->Unit(benchmark::kMillisecond);

void BM_ParseGen5KineticTable(benchmark::State& state)
{
    static const std::string bytes = gen5KineticTable();
    runParse(state, "gen5.txt", bytes);
}
BENCHMARK(BM_ParseGen5KineticTable)->Unit(benchmark::kMillisecond);

// A sheet whose declared range is nearly all blank, as a damaged .xls can
// declare in a few kilobytes: 1,148 x 4,350 cells (the cell limit), a title,
// a number and a well label. The grid is built as the .xls reader builds it.
void BM_ProposalOfBlankDeclaredRange(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RawGrid grid(1148);
        for (auto& row : grid) {
            row.resize(4350);
        }
        grid[0][0] = "Plate 1";
        grid[3][5] = "0.123";
        grid[10][100] = "A1";
        state.ResumeTiming();
        ImportProposal proposal = buildProposal(std::move(grid));
        benchmark::DoNotOptimize(proposal.blocks.data());
    }
}
BENCHMARK(BM_ProposalOfBlankDeclaredRange)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrine
