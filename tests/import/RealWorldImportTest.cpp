// What instruments actually write, beyond the standard rules: every real
// export in the fixtures imports with its plates and names its instrument, and
// the rules for real files leave tables the standard rules read well alone.

#include "import/FileIntake.h"
#include "import/GridDetection.h"
#include "import/CellValue.h"
#include "import/ParserProfiles.h"
#include "import/Spreadsheet.h"
#include "import/TextDecoding.h"

#include "ImportTestGrids.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrine {
namespace {

// A well is a zero-based index counted along the rows. On a 96-well plate E8 is 4 * 12 + 7 = 55;
// on a 384-well plate, with 24 columns, the same position is 4 * 24 + 7 = 103.
struct WellValue {
    int well;
    double value;
};

// Expectations for one file: its proposal as a whole (profile, category runs, plate and block
// counts) and one block picked by index. An empty optional demands that the block has no label,
// wavelength, time or temperature; it does not switch the check off.
struct RealPin {
    const char* path;
    const char* parserId;
    // The category of every block in order, runs counted: M measurement,
    // D derived, L layout table, R the instrument's results ("LMDR" is a
    // layout, a measurement, a derived read and results; "3M" three
    // measurements).
    const char* categories;
    size_t plates; // plates of the proposal
    size_t blocks;
    size_t index; // the block pinned
    PlateFormat format;
    const char* shape;
    std::optional<std::string> label;
    std::optional<double> wavelengthNm;
    std::optional<double> timeSeconds;
    std::optional<double> temperatureC;
    // First and last are judged by which wells hold a value, so a block with a single filled well
    // can start and end at well 24. With a well of -1 the block must hold no value at all, and the
    // value written beside it is ignored.
    WellValue first; // first well with a value (-1: none)
    WellValue last;  // last well with a value
};

// Writes the block categories as run lengths. Four blocks measurement, measurement, measurement,
// derived give "3MD"; a run of one has no number. An empty list gives an empty string.
std::string categoryRuns(const std::vector<DetectedBlock>& blocks)
{
    std::string runs;
    for (size_t i = 0; i < blocks.size();) {
        size_t j = i;
        while (j < blocks.size() && blocks[j].category == blocks[i].category) {
            ++j;
        }
        if (j - i > 1) {
            runs += std::to_string(j - i);
        }
        // Only the first letter of the category's name is used, so the names must differ in it for
        // the text to be unambiguous. The cast to unsigned char is needed because std::toupper is
        // undefined for negative char values.
        runs += static_cast<char>(std::toupper(static_cast<unsigned char>(categoryName(blocks[i].category)[0])));
        i = j;
    }
    return runs;
}

// Each row checks a whole proposal and then one block in detail. The counts in the category text
// must add up to the block count: "1672MDR3DR2DRD" is 1672 + 1 + 1 + 3 + 1 + 2 + 1 + 1 = 1682.
// Because the runs keep the order of the blocks, a derived read that moves in front of the
// measurements fails too.
TEST(RealWorldImport, EveryExportYieldsItsPlates)
{
    // One row per file; generic/lac_promoters.xls is left out: its sheets are
    // time courses per strain and inducer with no well positions anywhere.
    // One line per file, so the table reads as a table.
    // clang-format off
    const RealPin pins[] = {
        {"cfx/admin_2021-02-19 09-57-01_BR002605 -  End Point Results_SYBR.csv", "cfx", "M", 1, 1, 0, 96, "long", "End RFU (ATG8a)", std::nullopt, std::nullopt, std::nullopt, {0, 924.876700941301}, {95, 189.781350354708}},
        {"cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Amplification Results_SYBR.csv", "cfx", "40M", 1, 40, 20, 96, "kinetic", "Cycle 21", std::nullopt, std::nullopt, std::nullopt, {0, 12.7544335119146}, {95, -1.8128977152569}},
        {"cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Cq Results_0.csv", "cfx", "M6RL", 1, 8, 4, 96, "long", "Log Starting Quantity (ATG8a)", std::nullopt, std::nullopt, std::nullopt, {0, 0.698970004336019}, {92, -1.39794000867204}},
        {"cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Plate View Results_SYBR.csv", "cfx", "MR", 1, 2, 0, 96, "matrix", "Cq", std::nullopt, std::nullopt, std::nullopt, {0, 25.3168719304532}, {95, 37.2457411119143}},
        {"cfx/example01.csv", "cfx", "2M6R2L", 1, 10, 5, 96, "long", "Cq Std. Dev (Fluor VIC)", std::nullopt, std::nullopt, std::nullopt, {0, 0}, {41, 0}},
        {"cfx/raw data.csv", "cfx", "3M12R3L", 1, 18, 9, 96, "long", "Starting Quantity (SQ) (listing 1 of 3) (ATG8a)", std::nullopt, std::nullopt, std::nullopt, {0, 5}, {92, 0.04}},
        {"clariostar/16-02-29 14-34-46 Transcreener ADP2 FI.csv", "clariostar", "M", 1, 1, 0, 384, "matrix", "Raw Data (580/620)", 580, std::nullopt, std::nullopt, {0, 25104}, {371, 62}},
        {"clariostar/16-03-03 13-25-45 472 QC 384 FI.csv", "clariostar", "M", 1, 1, 0, 384, "matrix", "Raw Data (485/520)", 485, std::nullopt, std::nullopt, {0, 23864}, {383, 23949}},
        {"clariostar/16-03-03 16-54-03 472 ABS 384 QC.csv", "clariostar", "M", 1, 1, 0, 384, "matrix", "Raw Data (484)", 484, std::nullopt, std::nullopt, {0, 0.031}, {383, 0.032}},
        {"clariostar/24-10-16 15-09-52 Luminescence 1536.csv", "clariostar", "M", 1, 1, 0, 1536, "matrix", "Raw Data (No filter)", std::nullopt, std::nullopt, std::nullopt, {0, 985}, {1487, 19500}},
        {"clariostar/BMG Labtech format.CSV", "clariostar", "M", 1, 1, 0, 96, "matrix", "Raw Data (450 1)", 450, std::nullopt, std::nullopt, {0, 0.073}, {95, 0.207}},
        {"clariostar/MARS V3.40 V2 Output Missing line end separators.csv", "clariostar", "M", 1, 1, 0, 384, "matrix", "Raw Data (580/620)", 580, std::nullopt, std::nullopt, {0, 25104}, {371, 62}},
        {"clariostar/PHERAstar output file.CSV", "clariostar", "M", 1, 1, 0, 96, "matrix", "Raw Data  (450)", 450, std::nullopt, std::nullopt, {0, 1.691}, {95, 0.884}},
        {"clariostar/bmg_lumistar_omega.xlsx", "clariostar", "84M", 2, 84, 42, 96, "kinetic", "Raw Data (535 A)", 535, 0, std::nullopt, {0, 124366}, {95, 104450}},
        {"clariostar/clariostar.xlsx", "clariostar", "337M", 1, 337, 168, 48, "kinetic", "Raw Data (600)", 600, 30240, std::nullopt, {0, 0.141}, {47, 0.146}},
        {"clariostar/fluorescence_endpoint_example2.xlsx", "clariostar", "2LMD2LMD", 1, 8, 4, 96, "long", "Standard Concentrations [ng/mL]", std::nullopt, std::nullopt, std::nullopt, {0, 1000}, {86, 0.06}},
        {"clariostar/test384.xlsx", "clariostar", "RD66M", 1, 68, 34, 384, "kinetic", "Raw Data (448-10/482-10)", 448, 83700, std::nullopt, {0, 444}, {377, 5112}},
        {"gen5/20220929_1steptimer20.csv", "gen5", "100MDR3DR3DR3DR2D", 1, 116, 50, 384, "kinetic", "OD600_2:600", 600, 29088, 37, {0, 0.102}, {383, 0.084}},
        {"gen5/231031_pr_calibration_lid.xlsx", "gen5", "28M", 1, 28, 14, 96, "long", "GFP 150:485,530", 485, std::nullopt, std::nullopt, {11, 10778}, {47, 10033}},
        {"gen5/240411_172731_BNCH2345883_abs450_96well_non_numeric_values.txt", "gen5", "M", 1, 1, 0, 96, "matrix", "abs450:450", 450, std::nullopt, std::nullopt, {0, 2.1}, {95, 2.5}},
        {"gen5/BioTekSynergy.xlsx", "gen5", "361M", 1, 361, 180, 384, "kinetic", "600", 600, 108000, 30, {0, 0.146}, {383, 0.222}},
        {"gen5/BioTek_Epoch2.xlsx", "gen5", "354MDR2D", 1, 358, 178, 96, "kinetic", "630", 630, 160200, 37, {0, 0.318}, {44, 0.273}},
        {"gen5/Kinetic_Analysis_Mean_Slope_and_Standard_Curve_tab.txt", "gen5", "L13MDR", 1, 16, 8, 96, "kinetic", "420", 420, 1050, std::nullopt, {0, 0.622}, {95, 0.045}},
        {"gen5/Synergy instrument datafile (Fibrillation data) - TXT format.txt", "gen5", "1672MDR3DR2DRD", 1, 1682, 839, 96, "kinetic", "Read 3:295,350", 295, 167900, 40, {0, 13961}, {95, 13845}},
        {"gen5/alphalisa_test_2.txt", "gen5", "LMR", 1, 3, 1, 384, "matrix", "Alpha", std::nullopt, std::nullopt, std::nullopt, {72, 608643}, {119, 340}},
        {"gen5/endpoint_fluorescence_polarization.txt", "gen5", "2M3D", 1, 5, 2, 384, "matrix", "Parallel Intensity", std::nullopt, std::nullopt, std::nullopt, {0, 523}, {383, 769}},
        {"gen5/endpoint_stdcurve_multiplate.txt", "gen5", "LMDRLMDRLMDR", 3, 12, 6, 96, "matrix", "Blank 630nmAbsRead:630", std::nullopt, std::nullopt, std::nullopt, {0, 3.495}, {95, 0.312}},
        {"gen5/fluorescence_test_Gen5.xlsx", "gen5", "172M2L", 1, 174, 87, 96, "kinetic", "GFP:485,528", 485, 2295, 30, {0, 62}, {95, 34}},
        {"gen5/kinetic_helper_gene_growth_curve.txt", "gen5", "20MDR2D", 1, 24, 11, 24, "kinetic", "600", 600, 2662, 30, {0, -0.066}, {23, -0.058}},
        {"gen5/neo_kinetic_titration_gen5_2_06_column.txt", "gen5", "L10MDR", 1, 13, 6, 96, "kinetic", "Lum", std::nullopt, 1.05, std::nullopt, {0, 34700}, {46, 1086}},
        {"gen5/picogreen1.xlsx", "gen5", "LM4R", 1, 6, 3, 96, "long", "Mean", std::nullopt, std::nullopt, std::nullopt, {0, 282903}, {94, 28548}},
        {"gen5/picogreen_dest_plate1.txt", "gen5", "LM4R", 1, 6, 3, 96, "long", "Mean", std::nullopt, std::nullopt, std::nullopt, {0, 282903}, {94, 28548}},
        {"gen5/spectrum_data_with_nan_value.txt", "gen5", "5MR", 1, 6, 3, 96, "spectrum", "Spectral_Scan_Test:Spectrum", 570, std::nullopt, std::nullopt, {0, 1.19}, {95, 0.01}},
        {"generic/B2M_n.csv", "generic", "2M2R", 1, 4, 2, 96, "long", "Quantity (Dye FAM)", std::nullopt, std::nullopt, std::nullopt, {0, 0.002308}, {95, 0.6306}},
        {"generic/Edward_qPCR_Nrd1_calibration_2019-02-02_Cq.txt", "generic", "LML", 1, 3, 1, 384, "long", "Cp", std::nullopt, std::nullopt, std::nullopt, {0, 22.78}, {382, 33.71}},
        {"generic/NO3_1F1.TXT", "generic", "M", 1, 1, 0, 96, "matrix", std::nullopt, 540, std::nullopt, std::nullopt, {0, 0.092}, {95, 0.53}},
        {"generic/PE_Envision_absorbance_example01.csv", "generic", "MDM", 2, 3, 0, 384, "matrix", "BCA Absorbance @ 562(1)", 562, std::nullopt, std::nullopt, {0, 2.63}, {383, 2.639}},
        {"generic/absorbance_endpoint_single_plate_example_01.csv", "generic", "M", 1, 1, 0, 96, "matrix", "ABS mono 1", 450, std::nullopt, std::nullopt, {0, 2.2075694995298862}, {95, 0.04316096081934782}},
        {"generic/b01.csv", "generic", "36M", 1, 36, 17, 384, "kinetic", "absorbance_value", 405, 295, 23.1, {24, 0.233}, {24, 0.233}},
        {"generic/example-1.csv", "generic", "LM", 1, 2, 0, 96, "matrix", "Concentration", std::nullopt, std::nullopt, std::nullopt, {0, 100}, {95, 0}},
        {"generic/nivo_output.csv", "generic", "17M", 1, 17, 8, 96, "kinetic", std::nullopt, std::nullopt, 14168.5, std::nullopt, {0, 0.06}, {95, 0.059}},
        {"generic/victorx3_output.txt", "generic", "34M", 1, 34, 8, 96, "kinetic", "Absorbance @ 600 (A)", std::nullopt, 14753.37, std::nullopt, {0, 0.142}, {95, 0.039}},
        {"magellan/191219_calibration_membrane.csv", "magellan", "MLMLMLMLMLMLMLMLMLMLML", 1, 22, 11, 96, "long", "Time [ms]", std::nullopt, std::nullopt, std::nullopt, {0, 0}, {95, 56321}},
        {"magellan/200228_example_data.csv", "magellan", "192M", 1, 192, 96, 96, "kinetic", "GFP", std::nullopt, 0, 35.5, {24, 7984}, {59, 6756}},
        {"magellan/SLA01P01_ELISA.xlsx", "magellan", "2M", 1, 2, 0, 384, "long", "485 nm", 485, std::nullopt, 24.8, {0, 0.0557}, {383, 0.0356}},
        {"magellan/SLA01P01_OD.xlsx", "magellan", "M", 1, 1, 0, 96, "long", "Raw data", std::nullopt, std::nullopt, std::nullopt, {0, 0.1462}, {95, 0.0461}},
        {"magellan/SLA01P01_assay.xlsx", "magellan", "2M", 1, 2, 0, 384, "long", "535 nm", 535, std::nullopt, 24.8, {0, 0.4002}, {383, 0.1144}},
        {"magellan/Sunrise_180515_0916.xlsx", "magellan", "M", 1, 1, 0, 96, "matrix", std::nullopt, 600, std::nullopt, std::nullopt, {0, 0.133}, {95, 0.099}},
        {"magellan/Tecan_280715.xlsx", "magellan", "312M", 8, 312, 156, 96, "kinetic", "Red", std::nullopt, 1677.2, 30.1, {0, 8158}, {95, 6978}},
        {"magellan/magellan.xlsx", "magellan", "7M2L", 1, 9, 7, 96, "matrix", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {3, 0.5}, {95, 0}},
        {"magellan/tecan1.xlsx", "magellan", "M", 1, 1, 0, 96, "matrix", "Label 1", 570, std::nullopt, std::nullopt, {0, 0.3183}, {95, 0.6329}},
        {"magellan/tecanON1.csv", "magellan", "240M", 1, 240, 120, 96, "kinetic", "LUMI:Lum", std::nullopt, 0, 37.6, {0, -4}, {95, 4}},
        {"magellan/tekan_spark.xlsx", "magellan", "61M", 1, 61, 30, 96, "kinetic", "Label 1", 420, 899.871, 24.7, {0, 1.0463}, {47, 0.7835}},
        {"magellan/tekan_spark_endpoint.xlsx", "magellan", "M", 1, 1, 0, 384, "matrix", "Label 1", std::nullopt, std::nullopt, 25.5, {58, 47088}, {85, 95432}},
        {"quantstudio/2019-04-25_124559-GAPDH.csv", "quantstudio", "2LM15R", 1, 18, 9, 96, "long", "R(superscript 2)", std::nullopt, std::nullopt, std::nullopt, {0, 0.998}, {95, 0.998}},
        {"quantstudio/RELATIVE_example.csv", "quantstudio", "L3RM10R", 1, 15, 7, 384, "long", "Delta Ct Mean", std::nullopt, std::nullopt, std::nullopt, {9, 5.497}, {179, 6.351}},
        {"quantstudio/appbio_quantstudio_designandanalysis_Diomni_v4.3_Presence_Absence.xlsx", "quantstudio", "2M6RLMD3L2M3L12M", 1, 31, 17, 384, "long", "Step Number", std::nullopt, std::nullopt, std::nullopt, {0, 2}, {358, 2}},
        {"quantstudio/appbio_quantstudio_designandanalysis_QS7Pro_Primary_Analysis_example18.xlsx", "quantstudio", "M3R", 1, 4, 2, 96, "long", "Baseline Start", std::nullopt, std::nullopt, std::nullopt, {0, 3}, {95, 3}},
        {"quantstudio/appbio_quantstudio_example01.txt", "quantstudio", "4L15MLM5R", 1, 26, 13, 384, "kinetic", "x4-m4 (Cycle 1)", std::nullopt, std::nullopt, std::nullopt, {0, 56089.96}, {7, 62326.496}},
        {"quantstudio/appbio_quantstudio_example02.txt", "quantstudio", "5L15M2L2M12R2M4R", 1, 42, 21, 96, "long", "Well (Target Name TGFb)", std::nullopt, std::nullopt, std::nullopt, {0, 1}, {47, 48}},
        {"quantstudio/appbio_quantstudio_example03.txt", "quantstudio", "2L2D8R2M4R", 1, 18, 9, 96, "long", "Allele2 Ct Threshold", std::nullopt, std::nullopt, std::nullopt, {0, 0.132}, {95, 0.132}},
        {"quantstudio/appbio_quantstudio_example08.xlsx", "quantstudio", "4L2M13R", 1, 19, 9, 96, "long", "Crt Threshold (Reporter VIC)", std::nullopt, std::nullopt, std::nullopt, {0, 0.2}, {29, 0.2}},
        {"quantstudio/example_quantsudio_results_only.txt", "quantstudio", "2LM14R", 1, 17, 8, 96, "long", "Ct Threshold", std::nullopt, std::nullopt, std::nullopt, {0, 0.137}, {23, 0.137}},
        {"skanit/ABTS_EnzymeML_340nm_420nm_2.5x_pH3_25deg.txt", "skanit", "62M", 1, 62, 31, 96, "matrix", "Iteration: 1", 420, std::nullopt, std::nullopt, {0, 0.0579323098015396}, {69, 0.0458322326586289}},
        {"skanit/Multiskan Sky.xlsx", "skanit", "101M", 1, 101, 50, 96, "kinetic", "Reading 50", 340, 299.99, std::nullopt, {1, 1.068}, {73, 0.1089}},
        {"skanit/luciferase_assay_example.xlsx", "skanit", "M", 1, 1, 0, 96, "matrix", "Luminescence 1", std::nullopt, std::nullopt, std::nullopt, {0, 105.4}, {95, 1043}},
        {"skanit/multiskan_spectrum_1500.txt", "skanit", "61M", 1, 61, 30, 96, "matrix", "Iteration: 1", 420, std::nullopt, std::nullopt, {0, 0.041389454601394}, {69, 0.0427624920365377}},
        {"skanit/skanit.csv", "skanit", "10M", 10, 10, 5, 96, "matrix", "Absorbance 1", 570, std::nullopt, std::nullopt, {0, 1.7936}, {95, 1.8961}},
        {"skanit/skanit_data.xlsx", "skanit", "M3DL", 1, 5, 2, 96, "matrix", "Standard Curve 1", std::nullopt, std::nullopt, std::nullopt, {0, 1.655}, {95, 0.01223}},
        {"skanit/skanit_different_plate_pattern.xlsx", "skanit", "2M2D2M2D2M4D2RD", 2, 17, 11, 96, "matrix", "Blank Subtraction 3", 320, std::nullopt, std::nullopt, {1, 0.0007121}, {1, 0.0007121}},
        {"softmax/MD_SMP_absorbance_endpoint_example01.txt", "softmax", "MDMD2R4L2R", 2, 12, 6, 96, "long", "OD (WellPlateName Plate01)", std::nullopt, std::nullopt, std::nullopt, {0, 3.418}, {74, 0.004}},
        {"softmax/MD_SMP_luminescence_endpoint_example03.txt", "softmax", "MDMD", 2, 4, 2, 96, "matrix", "c123455_3", std::nullopt, std::nullopt, 24, {0, 1497823}, {47, 98}},
        {"softmax/Spectramax190 molecular Devices.txt", "softmax", "9MD", 1, 10, 5, 96, "kinetic", "Plate1", 500, 75, 21.6, {0, 0.0376}, {95, 0.0402}},
        {"softmax/abs_endpoint_plates.txt", "softmax", "3MD", 1, 4, 2, 96, "matrix", "Plate1 (wavelength 3: 426 nm)", 426, std::nullopt, 35, {0, 0.03}, {95, 2.88}},
        {"softmax/fl_kinetic_plates.txt", "softmax", "8MD", 1, 9, 4, 6, "kinetic", "Plate1 (wavelength 1: Ex 485 nm, Em 525 nm)", std::nullopt, 180, 35, {0, 75.11719}, {5, 21.40594}},
        {"softmax/partial_plate.txt", "softmax", "21M", 1, 21, 10, 384, "spectrum", "Plate1", 545, std::nullopt, 26.3, {0, 0.1028}, {375, 0.042}},
        {"softmax/softmaxpro_example_reduced.txt", "softmax", "M3L3R2L4R", 1, 13, 6, 96, "long", "CVs", std::nullopt, std::nullopt, std::nullopt, {0, 0.7}, {60, 3.9}},
        {"softmax/spectra_max_190.txt", "softmax", "721M", 1, 721, 360, 96, "kinetic", "Plate#1", 412, 7200, 37.1, {0, 0.038}, {95, 0.0395}},
        {"softmax/spectramax340_kinetic_partial_plate.txt", "softmax", "3M", 1, 3, 1, 96, "kinetic", "Plate#1", 405, 30, 37, {1, 0.0565}, {93, 0.1072}},
    };
    // clang-format on
    for (const auto& pin : pins) {
        SCOPED_TRACE(pin.path);
        ImportProposal p = parseFile(readImportFile(test::fixturePath(std::string("exports/") + pin.path)));
        EXPECT_EQ(p.parserId, pin.parserId);
        EXPECT_EQ(categoryRuns(p.blocks), pin.categories);
        EXPECT_EQ(p.plates.size(), pin.plates);
        // Asserted, since the index below is only valid for the pinned count. A failure here ends
        // the test, and the files further down the table are not read in that run.
        ASSERT_EQ(p.blocks.size(), pin.blocks);
        const DetectedBlock& b = p.blocks[pin.index];
        EXPECT_EQ(b.format, pin.format);
        EXPECT_EQ(b.shape, pin.shape);
        EXPECT_EQ(b.label, pin.label);
        EXPECT_EQ(b.wavelengthNm, pin.wavelengthNm);
        EXPECT_EQ(b.timeSeconds, pin.timeSeconds);
        EXPECT_EQ(b.temperatureC, pin.temperatureC);
        // Scans the wells once: first is set at the first filled well and then kept, while last
        // follows each filled well. With no value both stay -1, which matches the -1 of the table.
        int first = -1;
        int last = -1;
        for (int i = 0; i < static_cast<int>(b.values.size()); ++i) {
            if (b.values[static_cast<size_t>(i)]) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        ASSERT_EQ(first, pin.first.well);
        ASSERT_EQ(last, pin.last.well);
        // An index of -1 cannot be used on the values, so the numbers are compared only when a
        // filled well was found. EXPECT_DOUBLE_EQ allows four units in the last place.
        if (first >= 0) {
            EXPECT_DOUBLE_EQ(*b.values[static_cast<size_t>(first)], pin.first.value);
            EXPECT_DOUBLE_EQ(*b.values[static_cast<size_t>(last)], pin.last.value);
        }
    }
}

// Complements the table above with several wells per block, including wells that must stay empty.
// A file can appear in more than one row and is parsed again for each.
TEST(RealWorldImport, ReadsNamedAndReadAsTheInstrumentWroteThem)
{
    // Facts of single wells and reads of real files: the name each read gets,
    // what it is, and the numbers the file writes for a few of its wells.
    struct Case {
        const char* path;
        size_t index;
        const char* label;
        BlockCategory category;
        std::optional<double> wavelengthNm;
        std::optional<double> temperatureC;
        // Well index and expected value; std::nullopt means that the well must hold nothing, for
        // example B1 (12) where the file writes "Path?".
        std::vector<std::pair<int, std::optional<double>>> wells;
    };
    const auto M = BlockCategory::Measurement;
    const auto D = BlockCategory::Derived;
    const auto L = BlockCategory::Layout;
    const auto R = BlockCategory::Result;
    // The same kind of column can land in different categories: "Conc (WellPlateName Plate01)" is
    // a result, "Concentration ng/mL" a layout. Reduced tables are derived when they follow the
    // readings of their plate, but a file with reduced data alone gives a measurement.
    const Case cases[] = {
        // The first of three wavelengths, whose cells mix "0,02" with "0.03"
        // and hold SoftMax Pro's "Path?" (B1): no longer lost, nor read as 2 and 3.
        {"softmax/abs_endpoint_plates.txt",
         0,
         "Plate1 (wavelength 1: 426 nm)",
         M,
         426,
         35,
         {{0, 0.01}, {1, 0.02}, {2, 0.03}, {12, std::nullopt}, {13, 0.14}, {26, 0.27}, {95, 0.96}}},
        // The table after the readings is the instrument's reduced data.
        {"softmax/abs_endpoint_plates.txt", 3, "Plate1 (reduced)", D, std::nullopt, std::nullopt, {{1, 0.02}}},
        {"softmax/MD_SMP_absorbance_endpoint_example01.txt",
         1,
         "Plate01 (reduced)",
         D,
         450,
         std::nullopt,
         {{0, 3.4179766666666667}}},
        {"softmax/MD_SMP_luminescence_endpoint_example03.txt",
         1,
         "c12345_2 (reduced)",
         D,
         std::nullopt,
         std::nullopt,
         {{0, 1011329}, {47, 3633}, {48, std::nullopt}}},
        // The unknowns group's "Conc" is what the instrument interpolated;
        // the standards group's concentrations are the layout's.
        {"softmax/MD_SMP_absorbance_endpoint_example01.txt",
         10,
         "Conc (WellPlateName Plate01)",
         R,
         std::nullopt,
         std::nullopt,
         {{3, 254.952}, {95, 271.128}}},
        {"softmax/softmaxpro_example_reduced.txt", 2, "Concentration ng/mL", L, std::nullopt, std::nullopt, {{0, 100}}},
        // A kinetic plate's reduced read (the rates), at the plate's 500 nm.
        {"softmax/Spectramax190 molecular Devices.txt",
         9,
         "Plate1 (reduced)",
         D,
         500,
         std::nullopt,
         {{0, -0.086666666666675218}, {1, -55.886666666666628}}},
        // An export of reduced data alone (450 − 650 nm): one read, no wavelength.
        {"softmax/softmaxpro_example_reduced.txt", 0, "Plate1", M, std::nullopt, std::nullopt, {{0, 1.8566}}},
        // Tecan Spark names each read on its "Name" line; the time column is none.
        {"magellan/191219_calibration_membrane.csv", 0, "OD600", M, 600, 28.5, {{0, 0.0921}, {95, 0.1005}}},
        {"magellan/191219_calibration_membrane.csv", 1, "Time [ms]", L, 600, std::nullopt, {{1, 204}}},
        {"magellan/191219_calibration_membrane.csv", 10, "GFP 70", M, std::nullopt, 28, {{0, std::nullopt}}},
        // A kinetic table titled by the read's name takes its section's wavelength.
        {"magellan/200228_example_data.csv", 0, "OD600", M, 600, 35.6, {{0, std::nullopt}, {24, 0.1074}}},
        // The standard curve's R² and a melting temperature are results.
        {"quantstudio/2019-04-25_124559-GAPDH.csv", 9, "R(superscript 2)", R, std::nullopt, std::nullopt, {{0, 0.998}}},
        {"quantstudio/appbio_quantstudio_example01.txt", 22, "Tm1", R, std::nullopt, std::nullopt, {{0, 78.122}}},
        // Two targets per well: each its own read, the one that never
        // amplified kept with its "UNDETERMINED" wells.
        {"quantstudio/appbio_quantstudio_designandanalysis_Diomni_v4.3_Presence_Absence.xlsx",
         0,
         "Cq (Target Globin)",
         M,
         std::nullopt,
         std::nullopt,
         {{0, std::nullopt}}},
        {"quantstudio/appbio_quantstudio_designandanalysis_Diomni_v4.3_Presence_Absence.xlsx",
         1,
         "Cq (Target T4)",
         M,
         std::nullopt,
         std::nullopt,
         {{0, 39.54}, {1, std::nullopt}}},
        // A1 to A8 of the "384-Well Block" the file names, not of a 96-well plate.
        {"quantstudio/appbio_quantstudio_example01.txt",
         4,
         "x1-m1 (Cycle 1)",
         M,
         std::nullopt,
         std::nullopt,
         {{0, 36431.13}, {7, 36526.44}, {12, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " block " + std::to_string(c.index));
        const ImportProposal p = parseFile(readImportFile(test::fixturePath(std::string("exports/") + c.path)));
        ASSERT_LT(c.index, p.blocks.size());
        const DetectedBlock& b = p.blocks[c.index];
        EXPECT_EQ(b.label, std::optional<std::string>(c.label));
        EXPECT_EQ(b.category, c.category);
        EXPECT_EQ(b.wavelengthNm, c.wavelengthNm);
        EXPECT_EQ(b.temperatureC, c.temperatureC);
        for (const auto& [well, value] : c.wells) {
            SCOPED_TRACE(well);
            ASSERT_LT(static_cast<size_t>(well), b.values.size());
            if (value) {
                ASSERT_TRUE(b.values[static_cast<size_t>(well)]);
                EXPECT_DOUBLE_EQ(*b.values[static_cast<size_t>(well)], *value);
            } else {
                EXPECT_FALSE(b.values[static_cast<size_t>(well)]);
            }
        }
    }
    const ImportProposal mixed =
        parseFile(readImportFile(test::fixturePath("exports/softmax/abs_endpoint_plates.txt")));
    // Comparing the whole list proves that B1, well 12, is the only flagged cell: cells such as
    // "0,02" with a decimal comma must not be flagged. The flag keeps the text of the cell.
    EXPECT_EQ(mixed.blocks[0].flags, (std::vector<CellFlag>{{12, "nonNumeric", "Path?"}}));
    const ImportProposal qs =
        parseFile(readImportFile(test::fixturePath("exports/quantstudio/appbio_quantstudio_example01.txt")));
    EXPECT_EQ(qs.suggestedPlateFormat, 384);
}

// UTF-16 is taken by its byte order mark, and whatever the source encoding, the expected result is
// UTF-8. The last check pins that decodeText still reads the two leading bytes as two characters
// and passes the zero byte on.
TEST(RealWorldImport, Utf16TextWithAByteOrderMark)
{
    struct Case {
        const char* name;
        // UTF-16 text holds zero bytes, so those cases pass an explicit length; without it the
        // string would end at the first zero.
        std::string bytes;
        std::string text;
    };
    // The splits inside the literals are needed: "\0" directly followed by the digit 1 would be
    // read as one octal escape, and "\xFE" directly followed by A as one longer hex escape. In the
    // first case the carriage return is dropped and the line feed kept. A lone surrogate and a
    // leftover last byte each become one replacement character.
    const Case cases[] = {
        {"little-endian",
         std::string("\xFF\xFE"
                     "A\0\t\0"
                     "1\0\r\0\n\0",
                     12),
         "A\t1\n"},
        {"big-endian",
         std::string("\xFE\xFF\0A\0\t\0"
                     "1",
                     8),
         "A\t1"},
        {"degree sign and a surrogate pair", std::string("\xFF\xFE\xB0\0\x3D\xD8\x00\xDE", 8),
         "\xC2\xB0\xF0\x9F\x98\x80"},
        {"unpaired surrogate and odd last byte",
         std::string("\xFF\xFE\x00\xDC"
                     "A",
                     5),
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8 stays as it was", "\xEF\xBB\xBFWell\r\nA1", "Well\nA1"},
        {"windows-1252 stays as it was", "\xB5g", "\xC2\xB5g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeImportText(c.bytes), c.text);
    }
    // The standard decoding is untouched.
    EXPECT_EQ(decodeText(std::string("\xFF\xFE"
                                     "A\0",
                                     4)),
              std::string("\xC3\xBF\xC3\xBE"
                          "A\0",
                          6));
}

// Letter case does not matter, as "missed" and "N.A." show, but near forms do not count: four
// question marks instead of five, "n.a" without its last dot, "Path" without its question mark.
// The second half puts two such words in a matrix and compares the standard reader with the import
// reader.
TEST(RealWorldImport, ReaderWordsForAMissingReading)
{
    for (const char* token : {"MISSED", "missed", "?????", "NoFit", "n.a.", "N.A.", "None", "Path?", "Range?"}) {
        EXPECT_TRUE(isReaderNoReadingToken(token)) << token;
    }
    for (const char* text : {"????", "Miss", "n.a", "NA", "", "0.5", "Path", "Range"}) {
        EXPECT_FALSE(isReaderNoReadingToken(text)) << text;
    }
    // A matrix the standard reader cuts at row C reads to the end, with the
    // words flagged as non-numeric wells.
    std::string text = test::matrixText(12, "ABCDEFGH");
    RawGrid grid = test::gridOf(text);
    // Row 0 of the grid is the header and column 0 the letters, so [3][5] is C5, well 2 * 12 + 4 =
    // 28, and [6][12] is F12, well 5 * 12 + 11 = 71.
    grid[3][5] = "MISSED";
    grid[6][12] = "?????";
    ASSERT_EQ(detectBlocks(grid).size(), 1u);
    // The last row kept by the standard reader is row B, at grid row 2, because the word in C5
    // ends its matrix there.
    EXPECT_EQ(detectBlocks(grid)[0].region.r1, 2);
    auto blocks = detectBlocksForImport(grid);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].region, (Region{0, 8, 0, 12}));
    EXPECT_EQ(blocks[0].values[2 * 12 + 4], std::nullopt);
    // H12 lies below both words, and its value shows that reading went on past them: matrixText
    // writes "0.", the row number 8 and the column 12.
    EXPECT_EQ(blocks[0].values[95], 0.812);
    ASSERT_EQ(blocks[0].flags.size(), 2u);
    EXPECT_EQ(blocks[0].flags[0], (CellFlag{2 * 12 + 4, "nonNumeric", "MISSED"}));
    EXPECT_EQ(
        blocks[0].notes.back(),
        "Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) were read as non-numeric "
        "wells.");
}

// The import reader has to tell the lines of one plate row apart by the name cell, which stands
// after the last value in the first layout and before the first value in the second. Each numeric
// data set becomes a full 96-well block.
TEST(RealWorldImport, StackedResultRowsGiveOneBlockPerDataSet)
{
    // Gen5 writes each plate row on two lines, the data set named after the
    // last column; CFX puts the letter on every line and the name before.
    std::string gen5 = "Results\n,1,2,3,4,5,6,7,8,9,10,11,12\n";
    std::string cfx = ",,1,2,3,4,5,6,7,8,9,10,11,12\n";
    for (char row = 'A'; row <= 'H'; ++row) {
        std::string od;
        std::string conc;
        for (int c = 1; c <= 12; ++c) {
            // Row number and column make a reading recognisable: H12 is "8.12". The concentration
            // depends on the column alone, so column 12 is 120 in each row.
            od += "," + std::to_string(row - 'A' + 1) + "." + std::to_string(c);
            conc += "," + std::to_string(c * 10);
        }
        // The second line starts with a comma, so its letter cell is empty and it belongs to the
        // letter of the line above.
        gen5 += std::string(1, row) + od + ",OD 450\n" + conc + ",[Concentration]\n";
        cfx += std::string(1, row) + ",Content,Std,Std,Std,Std,Std,Std,Std,Std,Std,Std,Std,Std\n";
        cfx += std::string(1, row) + ",Cq" + od + "\n";
    }
    {
        auto blocks = detectBlocksForImport(test::gridOf(gen5));
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].label, "OD 450");
        EXPECT_EQ(blocks[1].label, "[Concentration]");
        // The region spans the whole stacked table: the header at row 1 below "Results", 16 lines
        // down to row 17, and column 13 for the names. It is not cut to the lines of this one data
        // set.
        EXPECT_EQ(blocks[0].region, (Region{1, 17, 0, 13}));
        EXPECT_EQ(blocks[0].values[95], 8.12);
        EXPECT_EQ(blocks[1].values[95], 120);
        EXPECT_DOUBLE_EQ(blocks[0].confidence, 0.85);
        EXPECT_EQ(blocks[0].notes,
                  (std::vector<std::string>{"Stacked result rows: each plate row spans 2 lines, and this block is the "
                                            "data set named \"OD 450\"."}));
    }
    {
        auto blocks = detectBlocksForImport(test::gridOf(cfx));
        ASSERT_EQ(blocks.size(), 1u); // the text data set gives no block
        EXPECT_EQ(blocks[0].label, "Cq");
        EXPECT_EQ(blocks[0].values[0], 1.1);
        // Letter, name and twelve values fill columns 0 to 13. The header is row 0 and 16 lines
        // follow it, the "Content" lines included.
        EXPECT_EQ(blocks[0].region, (Region{0, 16, 0, 13}));
    }
}

// Small plates are accepted only when complete: 3 columns over A and B give 6 wells, 4 over A to C
// give 12, while 4 over A and B match neither and give nothing.
TEST(RealWorldImport, SmallLabelledMatricesAndSparseRows)
{
    auto six = detectBlocksForImport(test::gridOf(test::matrixText(3, "AB")));
    ASSERT_EQ(six.size(), 1u);
    EXPECT_EQ(six[0].format, 6);
    EXPECT_EQ(six[0].values, (std::vector<std::optional<double>>{0.11, 0.12, 0.13, 0.21, 0.22, 0.23}));
    EXPECT_EQ(six[0].notes.back(),
              "Small labelled matrix: a header of 3 column numbers over rows A to B read as a 6-well plate.");
    auto twelve = detectBlocksForImport(test::gridOf(test::matrixText(4, "ABC")));
    ASSERT_EQ(twelve.size(), 1u);
    EXPECT_EQ(twelve[0].format, 12);
    // An incomplete small matrix is no plate.
    EXPECT_TRUE(detectBlocksForImport(test::gridOf(test::matrixText(4, "AB"))).empty());

    // A layout listing only some rows keeps them in place.
    auto sparse = detectBlocksForImport(test::gridOf(test::matrixText(12, "ACF")));
    // Rows are placed by their letter, not by their position in the list. F is the third line
    // written but fills wells 60 to 71, so F12 is 5 * 12 + 11 = 71 with the value 0.612, while
    // well 12, B1, stays empty.
    ASSERT_EQ(sparse.size(), 1u);
    EXPECT_EQ(sparse[0].values[0], 0.11);
    EXPECT_EQ(sparse[0].values[2 * 12], 0.31);
    EXPECT_EQ(sparse[0].values[5 * 12 + 11], 0.612);
    EXPECT_EQ(sparse[0].values[12], std::nullopt);
    EXPECT_EQ(sparse[0].notes.back(), "Sparse layout: only rows A, C, F are listed; the other rows are blank.");
}

// A number above a matrix is refused as a wavelength when its text makes it a time or a run
// number, even if its size would fit, as 500 does in "Integration time: 500". The 1200 after
// "Emission" is refused for its size.
TEST(RealWorldImport, WavelengthsThatAreDelaysOrRunNumbersAreNot)
{
    const std::string matrix = test::matrixText(12, "ABCDEFGH");
    struct Case {
        const char* above;
        std::optional<double> nm;
    };
    // In the first and fourth case the refused number stands near a good one: 100 must not hide
    // 450, and 445 must not hide 562. The tab after "Excitation:" stays inside its cell, because
    // gridOf splits at commas.
    const Case cases[] = {
        {"Wavelengths:  450\nRead Speed: Normal,  Delay: 100 msec\n", 450},
        {"Delay: 250 ms\n", std::nullopt},
        {"Integration time: 500\n", std::nullopt},
        {"Test run no.: 445\nRaw Data (562 1)\n", 562},
        {"Excitation:\t485\n", 485},
        {"Emission: 1200\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        RawGrid grid = test::gridOf(std::string(c.above) + matrix);
        auto blocks = detectBlocksForImport(grid);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].wavelengthNm, c.nm);
    }
    // The standard search took 100 from the delay; the block says why it is gone.
    auto blocks = detectBlocksForImport(test::gridOf("Delay: 100 msec\n" + matrix));
    // The whole list of notes is compared, so the dropped number must be reported once and nothing
    // else may be added.
    EXPECT_EQ(blocks[0].notes,
              (std::vector<std::string>{"The number 100 above the block is not taken as a wavelength: it is a time, an "
                                        "id or a run number, or lies outside 200-1000 nm."}));
}

// One line per time becomes one frame: the first column is its time, the second its temperature,
// and the 450 in that column's heading is the wavelength and the label.
TEST(RealWorldImport, KineticTablesWithTimeAndTemperature)
{
    std::string header = "Time,T\xC2\xB0 450";
    std::string text;
    for (char row = 'A'; row <= 'H'; ++row) {
        for (int c = 1; c <= 12; ++c) {
            header += "," + std::string(1, row) + std::to_string(c);
        }
    }
    text = header + "\n";
    for (int t = 0; t < 3; ++t) {
        // Times run 0:00:30, 0:01:30, 0:02:30 and temperatures 37.0, 37.1, 37.2, so frame 1 is at
        // 90 seconds and 37.1 degrees. A well's value is the frame number and the well index,
        // "1.95" for H12 of that frame.
        text += "0:0" + std::to_string(t) + ":30,37." + std::to_string(t);
        for (int w = 0; w < 96; ++w) {
            text += "," + std::to_string(t) + "." + std::to_string(w);
        }
        text += "\n";
    }
    RawGrid grid = test::gridOf(text);
    // The standard rows read the temperature as a wavelength.
    auto standard = detectBlocks(grid);
    // Both readers find three blocks, so the count alone would not show the difference; shape,
    // time and temperature do.
    ASSERT_EQ(standard.size(), 3u);
    EXPECT_EQ(standard[0].shape, "spectrum");
    auto blocks = detectBlocksForImport(grid);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].shape, "kinetic");
    EXPECT_EQ(blocks[1].timeSeconds, 90);
    EXPECT_EQ(blocks[1].temperatureC, 37.1);
    EXPECT_EQ(blocks[1].wavelengthNm, 450);
    EXPECT_EQ(blocks[1].label, "450");
    // A frame's region is its own line: grid row 2 is the second line below the header, and
    // columns 0 to 97 are time, temperature and 96 wells.
    EXPECT_EQ(blocks[1].region, (Region{2, 2, 0, 97}));
    EXPECT_EQ(blocks[1].values[95], 1.95);
}

// A time table whose header names rows `first` to `last` of 24 columns,
// with one frame per time.
std::string timeTablePart(char first, char last, const std::vector<std::string>& times)
{
    // Each part has a title, a blank line, a header, one line per time and a closing blank line.
    // With two times that is six lines, which the region in the test below depends on. The first
    // cell of the header and of the frame lines is empty, so the time is in column 1.
    std::string text = "Read 1\n\n,Time,T\xC2\xB0 Lum";
    for (char row = first; row <= last; ++row) {
        for (int c = 1; c <= 24; ++c) {
            text += "," + std::string(1, row) + std::to_string(c);
        }
    }
    text += "\n";
    for (const auto& time : times) {
        text += "," + time + ",37";
        // The count of wells restarts at 0 in each part, and the number of the part's first row
        // tells the parts apart: A gives 1, E 5, I 9, M 13. The last well of the last part is
        // therefore "13.95".
        for (int w = 0; w < (last - first + 1) * 24; ++w) {
            text += "," + std::to_string(first - 'A' + 1) + "." + std::to_string(w);
        }
        text += "\n";
    }
    return text + "\n";
}

// Parts below one another form one plate when their times agree. Four parts of four rows with 24
// columns give rows A to P, 384 wells, and two times give two frames.
TEST(RealWorldImport, TimeTablesWrittenInPartsJoinIntoOnePlate)
{
    const std::vector<std::string> times{"0:04:48", "0:19:48"};
    std::string text;
    for (char first : {'A', 'E', 'I', 'M'}) {
        text += timeTablePart(first, static_cast<char>(first + 3), times);
    }
    auto blocks = detectBlocksForImport(test::gridOf(text));
    ASSERT_EQ(blocks.size(), 2u);
    for (const auto& b : blocks) {
        EXPECT_EQ(b.format, 384);
        EXPECT_EQ(b.shape, "kinetic");
        // A part alone fills 96 of 384 wells, or 0.25; 1.0 is reached only if all four parts
        // landed in the same frame.
        EXPECT_EQ(filledOf(b.values), 1.0);
        EXPECT_DOUBLE_EQ(b.confidence, 0.85);
        EXPECT_NE(std::find(b.notes.begin(), b.notes.end(),
                            "Table written in 4 parts one below the other, rows A to P in all: each frame joins the "
                            "lines of the same time."),
                  b.notes.end());
    }
    EXPECT_EQ(blocks[1].timeSeconds, 1188);
    // The second time stands on the fifth line of each six-line part, at rows 4, 10, 16 and 22.
    // The region runs from the first to the last of them, and from the time in column 1 over the
    // temperature to the last of 96 wells in column 98.
    EXPECT_EQ(blocks[1].region, (Region{4, 22, 1, 98}));
    EXPECT_EQ(blocks[1].values[0], 1.0);     // A1, first part
    EXPECT_EQ(blocks[1].values[383], 13.95); // P24, last part
    // Parts whose times differ are separate tables.
    std::string uneven = timeTablePart('A', 'D', times) + timeTablePart('E', 'H', {"0:04:48", "0:20:00"});
    // The second times differ by 12 seconds, 19:48 against 20:00, so nothing is joined, not even
    // the frames at 0:04:48 that agree. Two tables with two frames each make four blocks.
    blocks = detectBlocksForImport(test::gridOf(uneven));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(filledOf(blocks[0].values), 0.25);
}

// Labels A1 to D6 name all 24 wells of a 4 by 6 plate, so the block takes that format. They also
// lie within a 96-well plate, which is why a complete set is needed for the smaller reading.
TEST(RealWorldImport, LabelsNamingEveryWellOfASmallPlateGiveThatPlate)
{
    std::string header = "Time,T\xC2\xB0 600";
    for (char row = 'A'; row <= 'D'; ++row) {
        for (int c = 1; c <= 6; ++c) {
            header += "," + std::string(1, row) + std::to_string(c);
        }
    }
    std::string text = header + "\n";
    for (const char* time : {"0:00:22", "0:04:22"}) {
        text += std::string(time) + ",30.0";
        for (int w = 0; w < 24; ++w) {
            // Adding 10 keeps two digits after the point: without it wells 1 and 10 would read 0.1
            // and 0.10, the same number. D6, the last well, is 0.33.
            text += ",0." + std::to_string(w + 10);
        }
        text += "\n";
    }
    auto blocks = detectBlocksForImport(test::gridOf(text));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].format, 24);
    EXPECT_EQ(blocks[0].values[23], 0.33);
    // One label short of the plate: the usual 96-well reading.
    const std::string cut = text.substr(0, text.find(",D6")) + text.substr(text.find(",D6") + 3);
    // Only the header loses D6, since find returns the first match; the time lines still hold 24
    // readings, one more than the labels.
    blocks = detectBlocksForImport(test::gridOf(cut));
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].format, 96);
}

// The rules for real exports must not change these tables: labelled matrices, alone, under a
// heading, above a title or two in one text, a well list, a spectrum, a time table and a bare row
// of numbers.
TEST(RealWorldImport, TablesTheStandardRulesReadStayAsTheyAre)
{
    const std::string grids[] = {
        test::matrixText(12, "ABCDEFGH"),
        "Read 1:450\n" + test::matrixText(24, "ABCDEFGHIJKLMNOP"),
        test::matrixText(12, "ABCD") + "Title\n",
        test::matrixText(12, "ABCD") + "\n" + test::matrixText(12, "ABC", ""),
        "Well,Cq,Sample\nA1,20.1,x\nA2,21.5,y\nA3,22,z\nA4,23,w\nA5,24,v\nA6,25,u\n",
        ",A1,A2,A3,A4,A5,A6\n400,1,2,3,4,5,6\n410,1,2,3,4,5,6\n",
        ",A1,A2,A3,A4,A5,A6\n0:30,1,2,3,4,5,6\n1:00,1,2,3,4,5,6\n",
        "\n\n,,,,,,,,,,,,,\n,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1,1.1,1.2\n",
    };
    for (const auto& text : grids) {
        SCOPED_TRACE(text);
        RawGrid grid = test::gridOf(text);
        // The check pins that the two readers agree, not what either of them finds; a change made
        // to both passes here.
        EXPECT_EQ(detectBlocksForImport(grid), detectBlocks(grid));
    }
}

// A well can hold one value per block, so a list that repeats its wells has to be split. The sets
// are named by a column that tells the repeats apart, by a cycle number, or, failing both, by
// their order in the list.
TEST(RealWorldImport, RepeatedWellLabelsGiveOneBlockPerSet)
{
    // Each well listed once per dye; the standard reading keeps the later one.
    std::string byDye = "Well,Dye,Ct\n";
    std::string unnamed = "Well,Ct\n";
    for (int w = 0; w < 8; ++w) {
        const std::string well = "A" + std::to_string(w + 1);
        // A1 gets the lines FAM 20 and VIC 30 one after the other, and so on up to A8 with 27 and
        // 37, so the two sets alternate line by line.
        byDye += well + ",FAM," + std::to_string(20 + w) + "\n" + well + ",VIC," + std::to_string(30 + w) + "\n";
    }
    // Here the second listing starts only after B8, and no column tells the two apart; the first
    // pass holds 0 to 7, the second 10 to 17.
    for (int pass = 0; pass < 2; ++pass) {
        for (int w = 0; w < 8; ++w) {
            unnamed += "B" + std::to_string(w + 1) + "," + std::to_string(pass * 10 + w) + "\n";
        }
    }
    RawGrid grid = test::gridOf(byDye);
    auto standard = detectBlocks(grid);
    ASSERT_EQ(standard.size(), 1u);
    // A1 is 30, the VIC value that came last. The 20 of FAM is lost in this reading, while the
    // import reader below keeps both.
    EXPECT_EQ(standard[0].values[0], 30);
    auto blocks = detectBlocksForImport(grid);
    ASSERT_EQ(blocks.size(), 2u); // the Dye column names the sets and is no block
    EXPECT_EQ(blocks[0].label, "Ct (Dye FAM)");
    EXPECT_EQ(blocks[1].label, "Ct (Dye VIC)");
    EXPECT_EQ(blocks[0].values[0], 20);
    EXPECT_EQ(blocks[1].values[7], 37);
    EXPECT_EQ(blocks[0].notes.back(),
              "Repeated well labels: the list holds each well up to 2 times; this block is the lines of Dye FAM.");

    blocks = detectBlocksForImport(test::gridOf(unnamed));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].label, "Ct (listing 2 of 2)");
    EXPECT_EQ(blocks[1].values[12], 10);
    EXPECT_EQ(
        blocks[1].notes.back(),
        "Repeated well labels: the list holds each well up to 2 times; this block is listing 2 of 2 of each well, in order.");

    // Sets told apart by a cycle number are amplification frames.
    std::string byCycle = "Well,Cycle,Rn\n";
    for (int cycle = 1; cycle <= 2; ++cycle) {
        for (int w = 0; w < 8; ++w) {
            byCycle += "A" + std::to_string(w + 1) + "," + std::to_string(cycle) + ",0."
                       + std::to_string(cycle * 10 + w) + "\n";
        }
    }
    blocks = detectBlocksForImport(test::gridOf(byCycle));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].shape, "kinetic");
    EXPECT_EQ(blocks[1].label, "Rn (Cycle 2)");
    EXPECT_EQ(blocks[1].notes.back(),
              "Amplification table: each cycle under the \"Cycle\" column is read as a kinetic frame without a time.");

    // One well read over and over is a time course, not a plate: the block
    // says so.
    std::string oneWell = "well_name,absorbance\n";
    for (int step = 0; step < 8; ++step) {
        // Splitting eight lines of one well would give eight blocks with one value each; a single
        // block with a note is expected instead. The note writes the label B01 in its plain form,
        // B1.
        oneWell += "B01,0." + std::to_string(step + 10) + "\n";
    }
    blocks = detectBlocksForImport(test::gridOf(oneWell));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].notes.back(),
              "The list names only 1 well (B1), up to 8 times each: a time course of single wells, "
              "not a plate; this block keeps the last reading of each well.");
}

// The sheets are joined into one grid. The first sheet keeps its rows at the top without a title,
// so its row numbers stay valid; each later one is preceded by an empty row and a row "Sheet" with
// its name. A sheet without rows still gets its title, and a workbook without sheets gives an
// empty grid.
TEST(RealWorldImport, WorkbookSheetsFollowTheFirst)
{
    SpreadsheetContents book;
    book.sheets = {{"Plate", {{"A", "1"}, {"B"}}}, {"Layout", {{"x", "y", "z"}}}, {"Empty", {}}};
    EXPECT_EQ(workbookGrid(book),
              (RawGrid{{"A", "1"}, {"B"}, {}, {"Sheet", "Layout"}, {"x", "y", "z"}, {}, {"Sheet", "Empty"}}));
    EXPECT_TRUE(workbookGrid(SpreadsheetContents{}).empty());
}

// A profile found by one of these further headers adds a note that quotes the header it went by.
// The last two cases mark the limits: "Testname" with "ID1" selects clariostar without such a
// note, and "Test name" without "ID1" stays generic.
TEST(RealWorldImport, InstrumentHeadersBeyondTheStandardSignatures)
{
    const std::string matrix = test::matrixText(12, "ABCDEFGH");
    struct Case {
        const char* header;
        const char* profile;
        const char* note; // on every block
    };
    const Case cases[] = {
        {"Test name: assay\nID1: plate 7\n", "clariostar",
         "Recognised as a BMG LABTECH (CLARIOstar, MARS) export by the header text \"Test name\"."},
        {"Application: Tecan i-control\n", "magellan",
         "Recognised as a Tecan export by the header text \"Tecan i-control\"."},
        {"Application: SparkControl\n", "magellan",
         "Recognised as a Tecan export by the header text \"SparkControl\"."},
        {"Well ID,Name,Well,Conc/Dil\n", "gen5",
         "Recognised as a Gen5 results table by the header text \"Well ID, Name, Well, Conc/Dil\"."},
        {",Cycle,A1,A2\n", "cfx",
         "Recognised as a CFX amplification export by the header text \"Cycle, A1, A2, ...\"."},
        {"Kinetic,16:12:40 / 0 sec / 37.1\xC2\xB0"
         "C\n",
         "magellan", "Recognised as a Tecan Magellan kinetic export by the header text \"/ 0 sec /\"."},
        {"Testname: assay\nID1: plate 7\n", "clariostar", nullptr},
        {"Test name: assay\n", "generic", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        RawGrid grid = test::gridOf(std::string(c.header) + "\n" + matrix);
        ProfiledBlocks profiled = applyParserProfileForImport(detectBlocksForImport(grid), grid);
        EXPECT_EQ(profiled.profile->id, c.profile);
        ASSERT_EQ(profiled.blocks.size(), 1u);
        const auto& notes = profiled.blocks[0].notes;
        if (c.note) {
            EXPECT_EQ(notes.back(), c.note);
            // A complete labelled matrix scores 0.85 by itself, and recognition raises it to 1,
            // here as with the standard signatures.
            EXPECT_DOUBLE_EQ(profiled.blocks[0].confidence, 1.0);
        } else {
            // With position 0, rfind can match only at the start, so this tests for the prefix;
            // the block may carry other notes.
            EXPECT_TRUE(notes.empty() || notes.back().rfind("Recognised as", 0) != 0);
        }
    }
}

// The name is looked up in the measurement sections below the table: the first section belongs to
// the first column of readings, the second to the second. The number becomes both label and
// wavelength, while the temperature goes to its own field.
TEST(RealWorldImport, AReadIsNamedByItsMeasurementBeforeItsTemperature)
{
    std::string text = "Well positions,Label1,Label2\n,0s,0s\n,24.8 \u00B0C,25.1 \u00B0C\n";
    for (char row = 'A'; row <= 'H'; ++row) {
        for (int col = 1; col <= 12; ++col) {
            // The two columns differ by 1, so column 12 reads 0.22 for the first read and 1.22 for
            // the second in each plate row.
            text += std::string(1, row) + std::to_string(col) + ",0." + std::to_string(col + 10) + ",1."
                    + std::to_string(col + 10) + "\n";
        }
    }
    const std::string measurements = "\nMeasurement 1:\nMeasurement mode: Absorbance\nMeasurement wavelength: 485 nm\n"
                                     "\nMeasurement 2:\nMeasurement mode: Luminescence\n";
    ImportProposal p = parsePastedText(text + measurements);
    ASSERT_EQ(p.blocks.size(), 2u);
    EXPECT_EQ(p.blocks[0].label, "485 nm");
    EXPECT_EQ(p.blocks[0].wavelengthNm, 485);
    EXPECT_EQ(p.blocks[0].temperatureC, 24.8);
    EXPECT_EQ(p.blocks[0].notes.back(),
              "Read named by its measurement: \"485 nm\" (the export heads it \"Label1\", read at 24.8 \u00B0C).");
    // A measurement without a wavelength keeps the export's own name for it.
    EXPECT_EQ(p.blocks[1].label, "Label2");
    EXPECT_EQ(p.blocks[1].temperatureC, 25.1);
    // Without the labels above, a temperature stays the label it was.
    ImportProposal bare = parsePastedText(text.substr(text.find('\n') + 1));
    // Dropping the first line removes the labels, and the measurement sections are not added
    // either. Above the readings only "0s" and the temperatures are left.
    ASSERT_FALSE(bare.blocks.empty());
    EXPECT_EQ(bare.blocks[0].label, "24.8 \u00B0C");
}

// Each time line becomes a frame, and the j-th reading after a well belongs to the j-th time line.
// The seven frames come first in the list and the two concentration tables after them, which makes
// nine blocks.
TEST(RealWorldImport, AKineticRunWrittenWellByWellAlongTheLinesGivesOneFramePerTimeLine)
{
    // Magellan: seven time lines ("… / 900 sec / 37.2°C"), then lines of
    // groups, a well and its seven readings, beside the user's own tables
    // of substrate concentrations.
    ImportProposal p = parseFile(readImportFile(test::fixturePath("exports/magellan/magellan.xlsx")));
    ASSERT_EQ(p.blocks.size(), 9u);
    const double seconds[] = {0, 900, 1802, 2700, 3600, 4502, 5400};
    const double temperatures[] = {37.1, 37.2, 37.1, 37.2, 36.9, 37.3, 37.2};
    for (size_t j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        const DetectedBlock& frame = p.blocks[j];
        EXPECT_EQ(frame.shape, "kinetic");
        EXPECT_EQ(frame.format, 96);
        EXPECT_EQ(frame.timeSeconds, seconds[j]);
        EXPECT_EQ(frame.temperatureC, temperatures[j]);
        // Each frame must have 62 of its 96 wells filled, so a group that lost one of its seven
        // readings would show in the count of that frame.
        EXPECT_EQ(std::count_if(frame.values.begin(), frame.values.end(), [](const auto& v) { return v.has_value(); }),
                  62);
        EXPECT_FALSE(frame.values[0]); // A1 is not in the run
    }
    // A4, the first group, and E8, a later line's first: the first and last readings.
    EXPECT_EQ(p.blocks[0].values[3], 2.7409);
    // A4 is index 3 and E8 is 4 * 12 + 7 = 55. Both are checked in the first and the last frame,
    // so swapped frames or a reading shifted along its group would fail.
    EXPECT_EQ(p.blocks[6].values[3], 2.7063);
    EXPECT_EQ(p.blocks[0].values[4 * 12 + 7], 2.6871);
    EXPECT_EQ(p.blocks[6].values[4 * 12 + 7], 2.6673);
    // Block 7 is one of the two concentration tables, which are layout data and no readings. No
    // remark is expected for the file, as its well-by-well lines were read.
    EXPECT_FALSE(becomesRead(p.blocks[7]));
    EXPECT_TRUE(p.fileIssues.empty());
}

// A proposal without any reading must say why. Here the only block found is the concentration
// table, and the lines of wells and readings give no block, so the text yields two remarks, one
// for each of these facts.
TEST(RealWorldImport, WhatCannotBecomeAReadIsSaidInTheProposal)
{
    // Readings written well by well along the lines, without the time lines
    // that would make frames of them, beside a table of concentrations.
    const std::string text = "Substrate concentrations [mM]\n" + test::matrixText(12, "ABCDEFGH")
                             + "\nA4,1.1,1.2,1.3,A5,2.1,2.2,2.3\nB4,1.1,1.2,1.3,B5,2.1,2.2,2.3\n"
                               "C4,1.1,1.2,1.3,C5,2.1,2.2,2.3\nD4,1.1,1.2,1.3,D5,2.1,2.2,2.3\n";
    ImportProposal p = parsePastedText(text);
    ASSERT_EQ(p.blocks.size(), 1u);
    EXPECT_FALSE(becomesRead(p.blocks[0]));
    std::vector<std::string> remarks;
    for (const ImportIssue& issue : p.fileIssues) {
        remarks.push_back(issue.message);
    }
    EXPECT_EQ(remarks, (std::vector<std::string>{
                           "Every block found in this file is a layout table or the instrument's own results; none of "
                           "them is a reading to analyse.",
                           "This file writes its readings well by well along its lines (a well, then its series of "
                           "readings), which does not read as plates."}));
    // The remarks follow the block issues.
    EXPECT_EQ(p.warnings.back().message, remarks.back());

    // QuantStudio's amplification and multicomponent data, by well number.
    const ImportProposal qs =
        parseFile(readImportFile(test::fixturePath("exports/quantstudio/appbio_quantstudio_example02.txt")));
    std::vector<std::string> said;
    for (const ImportIssue& issue : qs.fileIssues) {
        // The rest of the file is still read, 42 blocks in all, so a table left out is reported as
        // "info".
        EXPECT_EQ(issue.severity, "info");
        said.push_back(issue.message);
    }
    const std::string tail = " lists its wells by number, one line per well and cycle (amplification or "
                             "multicomponent data); it is not read as plates.";
    // Each of the two tables gets its own remark with its row, in the order they stand in the
    // file.
    EXPECT_EQ(said, (std::vector<std::string>{"The table at row 378" + tail, "The table at row 620" + tail}));
}

} // namespace
} // namespace kestrine
