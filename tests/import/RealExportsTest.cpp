// Every real instrument export goes through parseFile without failing
// unexpectedly and within a time bound; recognised families select their
// profile; a handful of files per family have their blocks pinned.

#include "import/FileIntake.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

// Collects the regular files below exports at any depth, without the provenance notes. Sorting is
// needed because directory iteration has no specified order; with it, the test and its survey
// output visit the files in the same order on each run.
std::vector<fs::path> allExports()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(test::fixturePath("exports"))) {
        if (entry.is_regular_file() && entry.path().filename() != "PROVENANCE.md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Builds the outcome line of the survey: parser id, block count, then format, shape, region,
// confidence and label of up to six blocks. A file with 1682 blocks therefore shows six of them
// and then " ...".
std::string describe(const ImportProposal& p)
{
    std::string out = p.parserId + " " + std::to_string(p.blocks.size()) + " blocks";
    size_t shown = 0;
    for (const auto& b : p.blocks) {
        if (shown++ >= 6) {
            out += " ...";
            break;
        }
        out += " [" + std::to_string(b.format) + " " + b.shape + " r" + std::to_string(b.region.r0) + "-"
               + std::to_string(b.region.r1) + " c" + std::to_string(b.region.c0) + "-" + std::to_string(b.region.c1)
               + " conf " + std::to_string(b.confidence) + (b.label ? " '" + *b.label + "'" : "") + "]";
    }
    return out;
}

// An Error thrown by parseFile counts as an outcome, since a file may be refused; any other
// exception leaves the loop and fails the test. The time bound covers parseFile and the building
// of its description, not the reading of the file.
TEST(RealExports, EveryFileParsesWithinTheTimeBound)
{
    // Only the presence of the variable counts, so an empty value also turns the listing on.
    const bool survey = std::getenv("KESTRINE_IMPORT_SURVEY") != nullptr;
    for (const auto& path : allExports()) {
        SCOPED_TRACE(path.string());
        ImportedFile file = readImportFile(path);
        // Processor time, so that a busy machine does not fail the bound.
        const std::clock_t start = std::clock();
        std::string outcome;
        try {
            outcome = describe(parseFile(file));
        } catch (const Error& e) {
            outcome = std::string("error: ") + e.what();
        }
        // Ticks divided by CLOCKS_PER_SEC give seconds, times 1000 milliseconds. The bound is 2000
        // ms scaled by test::timeFactor, and a slow file is reported without stopping the rest.
        const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(ms, 2000.0 * test::timeFactor);
        if (survey) {
            std::cout << path.parent_path().filename().string() << "/" << path.filename().string() << " ("
                      << static_cast<int>(ms) << " ms): " << outcome << "\n";
        }
    }
}

// What one block of one file must hold. A region lists first row, last row, first column and last
// column, zero-based and inclusive, with the header row and the letter column counted: {8, 16, 0,
// 12} is one header plus eight rows, and one letter plus twelve values. An empty optional means
// that the block must have no such value, not that the check is skipped.
struct Pin {
    const char* path;
    const char* parserId;
    size_t blocks;
    size_t index; // the block pinned
    PlateFormat format;
    const char* shape;
    Region region;
    std::optional<std::string> label;
    std::optional<double> wavelengthNm;
    std::optional<double> first; // well 0
    std::optional<double> last;  // last well
    size_t flags;
};

// Several rows can pin different blocks of one file, which is then parsed anew for each row. The
// block count is repeated in those rows and must agree.
TEST(RealExports, PinnedBlocksPerFamily)
{
    const Pin pins[] = {
        {"clariostar/BMG Labtech format.CSV",
         "clariostar",
         1,
         0,
         96,
         "matrix",
         {8, 16, 0, 12},
         "Raw Data (450 1)",
         450,
         0.073,
         0.207,
         0},
        {"clariostar/16-03-03 16-54-03 472 ABS 384 QC.csv",
         "clariostar",
         1,
         0,
         384,
         "matrix",
         {8, 24, 0, 24},
         "Raw Data (484)",
         484,
         0.031,
         0.032,
         285},
        {"clariostar/24-10-16 15-09-52 Luminescence 1536.csv",
         "clariostar",
         1,
         0,
         1536,
         "matrix",
         {8, 14, 0, 48},
         "Raw Data (No filter)",
         std::nullopt,
         985,
         std::nullopt,
         0},
        {"gen5/Synergy instrument datafile (Fibrillation data) - TXT format.txt",
         "gen5",
         1682,
         0,
         96,
         "matrix",
         {78, 86, 0, 12},
         "Read 1:450,490",
         450,
         214,
         202,
         0},
        // Two reads of one excitation keep both wavelengths in their names,
        // and a results matrix is named by the column ending its rows.
        {"gen5/Synergy instrument datafile (Fibrillation data) - TXT format.txt",
         "gen5",
         1682,
         2,
         96,
         "matrix",
         {108, 116, 0, 12},
         "Read 1:295,335",
         295,
         18373,
         18241,
         0},
        {"gen5/Synergy instrument datafile (Fibrillation data) - TXT format.txt",
         "gen5",
         1682,
         1672,
         96,
         "matrix",
         {1862, 1870, 0, 12},
         "Max V [Read 2:450,490]",
         450,
         -530,
         -460,
         0},
        // Gen5's times at Max V, h:mm:ss read as seconds: A1 0:27:31, H12 0:47:31.
        {"gen5/Synergy instrument datafile (Fibrillation data) - TXT format.txt",
         "gen5",
         1682,
         1674,
         96,
         "matrix",
         {1884, 1892, 0, 12},
         "t at Max V [Read 2:450,490]",
         450,
         1651,
         2851,
         0},
        {"gen5/240411_172731_BNCH2345883_abs450_96well_non_numeric_values.txt",
         "gen5",
         1,
         0,
         96,
         "matrix",
         {29, 37, 0, 12},
         "abs450:450",
         450,
         2.1,
         2.5,
         13},
        {"cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Cq Results_0.csv",
         "cfx",
         8,
         0,
         96,
         "long",
         {0, 96, 1, 7},
         "Cq (ATG8a)",
         std::nullopt,
         25.3168719304532,
         37.2457411119143,
         7},
        {"magellan/SLA01P01_OD.xlsx",
         "magellan",
         1,
         0,
         96,
         "long",
         {0, 96, 0, 1},
         "Raw data",
         std::nullopt,
         0.1462,
         0.0461,
         0},
        {"magellan/tecan1.xlsx", "magellan", 1, 0, 96, "matrix", {31, 39, 0, 12}, "Label 1", 570, 0.3183, 0.6329, 0},
        {"quantstudio/2019-04-25_124559-GAPDH.csv",
         "quantstudio",
         18,
         2,
         96,
         "long",
         {46, 140, 1, 8},
         "CT",
         std::nullopt,
         21.697,
         35.421,
         0},
        {"skanit/skanit_data.xlsx", "skanit", 5, 0, 96, "matrix", {9, 17, 0, 12}, "Absorbance 1", 450, 1.7455, 0.1032, 0},
        {"generic/example-1.csv", "generic", 2, 1, 96, "matrix", {30, 38, 0, 12}, "Killing", std::nullopt, 98, 0.5, 0},
        {"softmax/fl_kinetic_plates.txt",
         "softmax",
         9,
         2,
         6,
         "kinetic",
         {27, 28, 0, 4},
         "Plate1 (wavelength 1: Ex 485 nm, Em 525 nm)",
         std::nullopt,
         39.50988,
         10.85013,
         0},
    };
    for (const auto& pin : pins) {
        SCOPED_TRACE(pin.path);
        ImportProposal p = parseFile(readImportFile(test::fixturePath(std::string("exports/") + pin.path)));
        EXPECT_EQ(p.parserId, pin.parserId);
        // The count is asserted before indexing, because an index past the end would be undefined
        // behaviour. A wrong count ends the whole test, so later rows go unchecked.
        ASSERT_EQ(p.blocks.size(), pin.blocks);
        const DetectedBlock& b = p.blocks[pin.index];
        EXPECT_EQ(b.format, pin.format);
        EXPECT_EQ(b.shape, pin.shape);
        EXPECT_EQ(b.region, pin.region);
        EXPECT_EQ(b.label, pin.label);
        EXPECT_EQ(b.wavelengthNm, pin.wavelengthNm);
        // First and last are the corner wells of the plate and may be empty. In the 1536-well row
        // the region holds only six plate rows, and the last well has no value. The numbers are
        // compared exactly.
        EXPECT_EQ(b.values.front(), pin.first);
        EXPECT_EQ(b.values.back(), pin.last);
        // Only the number of flags is pinned; the flags themselves are not looked at.
        EXPECT_EQ(b.flags.size(), pin.flags);
    }
}

// A Gen5 workbook writes a time as a date two days after the epoch: under a
// day the date is hidden, past a day it shows. The frames and the results
// read the time the instrument measured.
TEST(RealExports, Gen5WorkbookTimesLoseTheDaysTheWorkbookAdded)
{
    const ImportProposal p = parseFile(readImportFile(test::fixturePath("exports/gen5/BioTek_Epoch2.xlsx")));
    // The measured frames are 15 minutes apart, so frame i reads i * 900 seconds: 95 gives 85500
    // and 353 gives 317700. Frame 96 is the first to reach a full day; written 72:00:00, it loses
    // 48 hours and becomes 86400.
    ASSERT_EQ(p.blocks.size(), 358u);
    EXPECT_EQ(p.blocks[95].timeSeconds, 85500);   // 23:45:00
    EXPECT_EQ(p.blocks[96].timeSeconds, 86400);   // written 72:00:00
    EXPECT_EQ(p.blocks[353].timeSeconds, 317700); // the last frame, 88:15:00
    const DetectedBlock& tMax = p.blocks[356];
    EXPECT_EQ(tMax.label, "t at Max V [630]");
    // A1 stays under a day and is kept as written. For A8, 91:37:30 less 48:00:00 leaves 43:37:30,
    // which is 154800 + 2220 + 30 = 157050 seconds.
    EXPECT_EQ(tMax.values[0], 31050);  // A1, written 8:37:30
    EXPECT_EQ(tMax.values[7], 157050); // A8, written 91:37:30: 43:37:30
}

// Only the parser id is checked here, so a change in the blocks of these files does not touch this
// list.
TEST(RealExports, RecognisedFamiliesSelectTheirProfile)
{
    // Files whose text carries a family's signatures as the profiles define
    // them. The others are listed, with the reason, in the import notes.
    const std::pair<const char*, const char*> recognised[] = {
        {"gen5/20220929_1steptimer20.csv", "gen5"},
        {"gen5/BioTekSynergy.xlsx", "gen5"},
        {"gen5/alphalisa_test_2.txt", "gen5"},
        {"gen5/kinetic_helper_gene_growth_curve.txt", "gen5"},
        {"softmax/abs_endpoint_plates.txt", "softmax"},
        {"softmax/softmaxpro_example_reduced.txt", "softmax"},
        {"softmax/spectra_max_190.txt", "softmax"},
        {"magellan/SLA01P01_ELISA.xlsx", "magellan"},
        {"cfx/example01.csv", "cfx"},
        {"cfx/raw data.csv", "cfx"},
        {"quantstudio/appbio_quantstudio_example02.txt", "quantstudio"},
        {"quantstudio/appbio_quantstudio_designandanalysis_QS7Pro_Primary_Analysis_example18.xlsx", "quantstudio"},
    };
    for (const auto& [path, id] : recognised) {
        SCOPED_TRACE(path);
        EXPECT_EQ(parseFile(readImportFile(test::fixturePath(std::string("exports/") + path))).parserId, id);
    }
}

} // namespace
} // namespace kestrine
