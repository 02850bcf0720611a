// The layouts and instrument results real exports carry, read from their own
// tables: Gen5's Layout and [Concentration] rows, SoftMax Pro's groups, the
// qPCR sample tables; and the refusals of a table that contradicts itself.

#include "import/EmbeddedLayout.h"
#include "import/FileIntake.h"
#include "import/InstrumentResults.h"
#include "layout/LayoutCsv.h"
#include "util/Text.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

RawGrid exportGrid(const std::string& relative)
{
    return parseFile(readImportFile(test::fixturePath("exports/" + relative))).raw;
}

// The rows from the n-th (0-based) row whose first cells hold `title` to the
// end of that section (the next blank row after content), all columns.
Region sectionAfter(const RawGrid& grid, std::string_view title, int nth = 0)
{
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        bool hit = false;
        for (int c = 0; c < 2; ++c) {
            hit = hit || text::trimView(cellAt(grid, r, c)) == title || text::startsWith(text::trimView(cellAt(grid, r, c)), title);
        }
        if (hit && nth-- == 0) {
            int end = r + 1;
            while (end + 1 < static_cast<int>(grid.size()) && !text::trimView(cellAt(grid, end + 1, 0)).empty()) {
                ++end;
            }
            // Gen5 rows start with a tab: a blank first cell does not end them.
            while (end + 1 < static_cast<int>(grid.size())) {
                bool blank = true;
                for (size_t c = 0; c < widestRow(grid) && c < 30; ++c) {
                    blank = blank && text::trimView(cellAt(grid, end + 1, static_cast<long long>(c))).empty();
                }
                if (blank) {
                    break;
                }
                ++end;
            }
            return Region{r, end, 0, static_cast<int>(widestRow(grid)) - 1};
        }
    }
    ADD_FAILURE() << "no section " << title;
    return {};
}

const WellSpec& at(const Layout& layout, const char* label, PlateFormat format = 96)
{
    static const WellSpec none;
    auto it = layout.assignments.find(labelToIndex(label, format));
    if (it == layout.assignments.end()) {
        ADD_FAILURE() << "no assignment at " << label;
        return none;
    }
    return it->second;
}

TEST(EmbeddedLayout, Gen5LayoutOfEachPlateGivesStandardsSamplesBlanksAndDilutions)
{
    const RawGrid grid = exportGrid("gen5/endpoint_stdcurve_multiplate.txt");
    for (int plate = 0; plate < 3; ++plate) {
        SCOPED_TRACE(plate);
        const Region region = sectionAfter(grid, "Layout", plate);
        ASSERT_EQ(embeddedLayoutKind(grid, region), EmbeddedLayoutKind::Gen5);
        const Layout layout = gen5LayoutFromTable(grid, region, 96);
        EXPECT_EQ(layout.assignments.size(), 96u); // 21 standards, 3 blanks, 72 samples
        EXPECT_EQ(at(layout, "A1").role, "standard");
        EXPECT_EQ(at(layout, "A1").concentration, 2000.0);
        EXPECT_EQ(at(layout, "B2").concentration, 666.67);
        EXPECT_EQ(at(layout, "G3").concentration, 2.7435);
        EXPECT_EQ(at(layout, "H1").role, "blank");
        EXPECT_FALSE(at(layout, "H1").concentration);
        EXPECT_EQ(at(layout, "A4").sampleId, "SPL1:1");
        EXPECT_EQ(at(layout, "A4").dilutionFactor, 1.0);
        EXPECT_EQ(at(layout, "B5").sampleId, "SPL1:2");
        EXPECT_EQ(at(layout, "B5").dilutionFactor, 2.0);
        EXPECT_EQ(at(layout, "D12").sampleId, "SPL3:4");
        EXPECT_EQ(at(layout, "D12").dilutionFactor, 8.0);
        EXPECT_EQ(at(layout, "H10").sampleId, "SPL6:4");
        int samples = 0;
        for (const auto& [well, spec] : layout.assignments) {
            samples += spec.role == "unknown" ? 1 : 0;
        }
        EXPECT_EQ(samples, 72);
    }
    // The dispatcher finds the same layout; the Results section is not a layout.
    EXPECT_EQ(embeddedLayoutFromTable(grid, sectionAfter(grid, "Layout", 1), 96),
              gen5LayoutFromTable(grid, sectionAfter(grid, "Layout", 1), 96));
    EXPECT_FALSE(embeddedLayoutFromTable(grid, sectionAfter(grid, "Results", 0), 96));
}

TEST(EmbeddedLayout, Gen5ConcentrationRowsAreTheInstrumentsResults)
{
    const RawGrid grid = exportGrid("gen5/endpoint_stdcurve_multiplate.txt");
    auto results = gen5ResultsFromTable(grid, sectionAfter(grid, "Results", 0), 96);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->label, "[Concentration]");
    EXPECT_EQ(results->decimals, 3);
    ASSERT_EQ(results->values.size(), 96u);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("A1", 96))], 2010.076);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("B4", 96))], 615.476);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("H12", 96))], 153.432);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("H1", 96))], 0.318);
    for (const auto& v : results->values) {
        EXPECT_TRUE(v);
    }
    // The third plate's values differ from the first's.
    auto third = instrumentResultsFromTable(grid, sectionAfter(grid, "Results", 2), 96);
    ASSERT_TRUE(third);
    EXPECT_NE(third->values, results->values);
    // A Layout table holds no results.
    EXPECT_FALSE(gen5ResultsFromTable(grid, sectionAfter(grid, "Layout", 0), 96));
}

TEST(EmbeddedLayout, SoftMaxStandardsGroupOfEachPlate)
{
    const RawGrid grid = exportGrid("softmax/MD_SMP_absorbance_endpoint_example01.txt");
    const Region standards = sectionAfter(grid, "Group: Standards");
    ASSERT_EQ(embeddedLayoutKind(grid, standards), EmbeddedLayoutKind::SoftMaxGroup);
    for (const char* plate : {"Plate01", "Plate02"}) {
        SCOPED_TRACE(plate);
        const Layout layout = softMaxGroupLayoutFromTable(grid, standards, 96, std::string(plate));
        EXPECT_EQ(layout.assignments.size(), 21u);
        EXPECT_EQ(at(layout, "A1").role, "standard");
        EXPECT_EQ(at(layout, "A3").concentration, 320.0);
        EXPECT_EQ(at(layout, "A3").unit, "ng/mL");
        EXPECT_EQ(at(layout, "G2").concentration, 5.0);
        EXPECT_EQ(at(layout, "D1").sampleId, "04");
    }
    // Without a plate name, the first plate's rows.
    EXPECT_EQ(softMaxGroupLayoutFromTable(grid, standards, 96),
              softMaxGroupLayoutFromTable(grid, standards, 96, std::string("Plate01")));

    const Region unknowns = sectionAfter(grid, "Group: UnknownsNoDiln");
    const Layout samples = softMaxGroupLayoutFromTable(grid, unknowns, 96, std::string("Plate02"));
    EXPECT_EQ(at(samples, "A4").role, "unknown");
    EXPECT_EQ(at(samples, "A6").sampleId, "01");
    EXPECT_EQ(at(samples, "H10").sampleId, "24");
    EXPECT_EQ(samples.assignments.size(), 72u);
    const Layout both = combineEmbeddedLayouts({softMaxGroupLayoutFromTable(grid, standards, 96), samples}, 96);
    EXPECT_EQ(both.assignments.size(), 93u);

    // Back-calculated standards and the unknowns' concentrations, per plate.
    auto backCalc = softMaxResultsFromTable(grid, standards, 96, std::string("Plate02"));
    ASSERT_TRUE(backCalc);
    EXPECT_EQ(backCalc->label, "BackCalcConc");
    EXPECT_EQ(backCalc->values[0], 315.800);
    EXPECT_EQ(backCalc->decimals, 3);
    auto conc = softMaxResultsFromTable(grid, unknowns, 96, std::string("Plate01"));
    ASSERT_TRUE(conc);
    EXPECT_EQ(conc->label, "Conc");
    EXPECT_EQ(conc->values[static_cast<size_t>(labelToIndex("A4", 96))], 254.952);
    const InstrumentResults all = combineInstrumentResults(*softMaxResultsFromTable(grid, standards, 96), *conc);
    EXPECT_EQ(all.values[0], 315.067);
    EXPECT_EQ(all.values[static_cast<size_t>(labelToIndex("A4", 96))], 254.952);
}

TEST(EmbeddedLayout, QpcrSampleTablesGiveTasksSamplesAndQuantities)
{
    {
        const RawGrid grid = exportGrid("quantstudio/2019-04-25_124559-GAPDH.csv");
        const Region table = sectionAfter(grid, "Well");
        ASSERT_EQ(embeddedLayoutKind(grid, table), EmbeddedLayoutKind::Qpcr);
        const Layout layout = qpcrLayoutFromTable(grid, table, 96);
        EXPECT_EQ(at(layout, "A1").role, "unknown");
        EXPECT_EQ(at(layout, "A1").sampleId, "AiW001-2-IPSC");
        EXPECT_EQ(at(layout, "A10").role, "standard");
        EXPECT_EQ(at(layout, "A10").concentration, 50.0);
        EXPECT_FALSE(at(layout, "A10").sampleId);
        auto quantity = qpcrResultsFromTable(grid, table, 96);
        ASSERT_TRUE(quantity);
        EXPECT_EQ(quantity->label, "Quantity");
        EXPECT_EQ(quantity->values[0], 9.451);
        EXPECT_FALSE(quantity->values[9]); // a standard's quantity is its nominal value, not a result
    }
    {
        const RawGrid grid = exportGrid("quantstudio/example_quantsudio_results_only.txt");
        const Region table = sectionAfter(grid, "Well");
        const Layout layout = qpcrLayoutFromTable(grid, table, 96);
        EXPECT_EQ(at(layout, "A1").concentration, 100000000.0);
        auto quantity = qpcrResultsFromTable(grid, table, 96);
        ASSERT_TRUE(quantity);
        EXPECT_EQ(quantity->values[3], 118248.2);
    }
    {
        const RawGrid grid = exportGrid("cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Cq Results_0.csv");
        const Region table = sectionAfter(grid, "Well");
        const Layout layout = qpcrLayoutFromTable(grid, table, 96);
        EXPECT_EQ(at(layout, "A1").role, "standard");
        EXPECT_EQ(at(layout, "A1").concentration, 5.0);
        EXPECT_EQ(at(layout, "B10").role, "negativeControl");
    }
    {
        // Three runs' results in one list: every well is listed three times,
        // as a standard and as two samples.
        const RawGrid grid = exportGrid("cfx/raw data.csv");
        EXPECT_THROW_MSG(qpcrLayoutFromTable(grid, sectionAfter(grid, "Well"), 96),
                         "Well A1 is listed twice in the layout table, with different contents.");
    }
}

TEST(EmbeddedLayout, TheLayoutCsvWrittenFromAnEmbeddedLayoutReadsBackTheSame)
{
    struct Case {
        const char* file;
        const char* title;
        PlateFormat format;
    };
    for (const Case& c : {Case{"gen5/endpoint_stdcurve_multiplate.txt", "Layout", 96},
                          Case{"softmax/MD_SMP_absorbance_endpoint_example01.txt", "Group: Standards", 96},
                          Case{"quantstudio/2019-04-25_124559-GAPDH.csv", "Well", 96},
                          Case{"quantstudio/example_quantsudio_results_only.txt", "Well", 96}}) {
        SCOPED_TRACE(c.file);
        const RawGrid grid = exportGrid(c.file);
        auto layout = embeddedLayoutFromTable(grid, sectionAfter(grid, c.title), c.format);
        ASSERT_TRUE(layout);
        const LayoutCsvParse back = parseLayoutCsv(layoutToCsv(*layout, c.format), c.format);
        EXPECT_TRUE(back.errors.empty()) << (back.errors.empty() ? "" : back.errors.front());
        EXPECT_EQ(back.assignments, layout->assignments);
    }
}

// A small Gen5 layout table, rows joined by '\n' and cells by '\t'.
RawGrid gridOf(std::initializer_list<const char*> rows)
{
    RawGrid grid;
    for (const char* row : rows) {
        RawRow cells;
        for (const auto& cell : text::split(row, '\t')) {
            cells.push_back(cell);
        }
        grid.push_back(cells);
    }
    return grid;
}

TEST(EmbeddedLayout, ATableThatContradictsItselfIsRefusedWithASentence)
{
    const Region all{0, 50, 0, 20};
    struct Case {
        const char* name;
        RawGrid grid;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a concentration that is not a number",
         gridOf({"Layout", "\t1\t2\t3", "A\tSTD1\tSTD1\tSPL1\tWell ID", "\t100\tabc\t1\tConc/Dil"}),
         "The layout table gives \u201cabc\u201d as the concentration of well A2, which is not a number."},
        {"a row listed twice",
         gridOf({"Layout", "\t1\t2", "A\tSTD1\tSTD1\tWell ID", "\t100\t100\tConc/Dil", "A\tSPL1\tSPL1\tWell ID"}),
         "Row A is listed twice in the layout table."},
        {"one standard with two concentrations",
         gridOf({"Layout", "\t1\t2", "A\tSTD1\tSTD1\tWell ID", "\t100\t50\tConc/Dil"}),
         "Standard STD1 has two concentrations in the layout table (wells A1 and A2)."},
        {"a dilution of zero",
         gridOf({"Layout", "\t1\t2", "A\tSPL1\tSPL1\tWell ID", "\t0\t1\tConc/Dil"}),
         "The layout table gives \u201c0\u201d as the dilution of well A1, which is not a fraction above 0."},
        {"more columns than the plate",
         gridOf({"Layout", "\t1\t2\t3\t4\t5\t6\t7", "A\tSPL1\tSPL1\tWell ID"}),
         "The layout table has 7 columns, more than the plate's 6."},
        {"no ids", gridOf({"Layout", "\t1\t2", "A\t\t\tWell ID"}), "The layout table holds no well ids."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlateFormat format = std::string(c.name) == "more columns than the plate" ? 24 : 96;
        EXPECT_THROW_MSG(gen5LayoutFromTable(c.grid, all, format), c.message);
    }
    EXPECT_THROW_MSG(softMaxGroupLayoutFromTable(gridOf({"Group: Standards", "Sample\tStandard Value\tWells",
                                                         "01\t10\tA1", " \t \tA1"}),
                                                 all, 96),
                     "Well A1 is listed twice in the group table \u201cStandards\u201d.");
    EXPECT_THROW_MSG(softMaxGroupLayoutFromTable(gridOf({"Group: Standards", "Sample\tStandard Value\tWells",
                                                         "01\tten\tA1"}),
                                                 all, 96),
                     "The layout table gives \u201cten\u201d as the concentration of well A1, which is not a number.");
    EXPECT_THROW_MSG(qpcrLayoutFromTable(gridOf({"Well\tSample Name\tTask\tQuantity", "A1\tx\tSTANDARD\t10",
                                                 "A1\tx\tSTANDARD\t20"}),
                                         all, 96),
                     "Well A1 is listed twice in the layout table, with different contents.");
    EXPECT_THROW_MSG(combineEmbeddedLayouts({gen5LayoutFromTable(gridOf({"\t1", "A\tBLK\tWell ID"}), all, 96),
                                             gen5LayoutFromTable(gridOf({"\t1", "A\tSPL1\tWell ID"}), all, 96)},
                                            96),
                     "Well A1 is listed twice in the layout tables, with different contents.");
    // One row per target of a well that agree are one assignment.
    const Layout multiplex = qpcrLayoutFromTable(
        gridOf({"Well\tSample Name\tTask\tQuantity", "A1\tx\tUNKNOWN\t", "A1\tx\tUNKNOWN\t", "A2\t\tNTC\t"}), all, 96);
    EXPECT_EQ(multiplex.assignments.size(), 2u);
}

TEST(EmbeddedLayout, MalformedTablesNeverCrash)
{
    const std::vector<RawGrid> grids = {
        {},
        gridOf({"Layout"}),
        gridOf({"\t1\t2", "ZZ\tSTD1", "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tConc/Dil"}),
        gridOf({"Well\tTask", "Q99\tUNKNOWN", "A1"}),
        gridOf({"Sample\tWells", "01\tA1\tA1\tA1"}),
    };
    for (const auto& grid : grids) {
        for (const Region& region : {Region{0, 10, 0, 10}, Region{-5, 1000000, -3, 1 << 30}, Region{5, 2, 3, 1}}) {
            try {
                (void)embeddedLayoutFromTable(grid, region, 96);
                (void)gen5LayoutFromTable(grid, region, 384);
            } catch (const Error&) {
            }
            (void)instrumentResultsFromTable(grid, region, 96);
        }
    }
}

} // namespace
} // namespace kestrine
