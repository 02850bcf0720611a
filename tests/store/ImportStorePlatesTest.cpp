// An export of several plates imports as that many plates of one workbook,
// each named as the export names it, with its own reads, the layout its own
// tables give (one step of the plate's history) and the instrument's
// concentrations; a layout table that contradicts itself is reported and not
// applied, and the plate still imports.

#include "store/ImportStore.h"
#include "store/WorkbookStore.h"

#include "import/ImportTestGrids.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrine {
namespace {

std::map<std::string, int> roleCounts(const Layout& layout)
{
    std::map<std::string, int> counts;
    for (const auto& [well, spec] : layout.assignments) {
        ++counts[spec.role];
    }
    return counts;
}

TEST(ImportStorePlates, AGen5ExportOfThreePlatesBecomesThreePlates)
{
    WorkbookStore workbooks;
    ImportStore store(workbooks);
    store.startWithFilePath(test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt"));
    const ImportState& state = store.state();
    ASSERT_EQ(state.kind, ImportKind::Proposal);
    ASSERT_TRUE(importsSeveralPlates(state));
    EXPECT_EQ(state.checkedPlates, (std::vector<int>{0, 1, 2}));
    // The measurements first, then the reads derived from them; neither the
    // layout tables (0, 4, 8) nor the results (3, 7, 11) can be ticked.
    EXPECT_EQ(state.selection, (std::vector<int>{1, 5, 9, 2, 6, 10}));
    EXPECT_FALSE(store.toggleBlock(0));
    EXPECT_FALSE(store.toggleBlock(3));

    ASSERT_TRUE(store.confirm());
    EXPECT_EQ(store.state().importedPlateCount, 3);
    EXPECT_EQ(store.state().importedReadCount, 6);
    const Workbook& workbook = *workbooks.state().workbook;
    EXPECT_EQ(workbook.name, "endpoint_stdcurve_multiplate");
    ASSERT_EQ(workbook.plates.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        const Plate& plate = workbook.plates[static_cast<size_t>(p)];
        SCOPED_TRACE(plate.name);
        EXPECT_EQ(plate.name, "Plate " + std::to_string(p + 1));
        ASSERT_EQ(plate.reads.size(), 2u);
        EXPECT_EQ(plate.reads[0].label, "630nmAbsRead:630");
        EXPECT_EQ(plate.reads[1].label, "Blank 630nmAbsRead:630");
        EXPECT_EQ(roleCounts(plate.layout),
                  (std::map<std::string, int>{{"blank", 3}, {"standard", 21}, {"unknown", 72}}));
        ASSERT_TRUE(plate.instrumentResults);
        EXPECT_EQ(plate.instrumentResults->label, "[Concentration]");
    }
    // Plate 1 reads its own section: A1 of the first plate's raw read.
    EXPECT_EQ(workbook.plates[0].reads[0].values[0], 3.481);
    EXPECT_EQ(workbook.plates[1].reads[0].values[0], 3.496);
    // SPL1:2 is sample SPL1 at half strength.
    const WellSpec& b4 = workbook.plates[0].layout.assignments.at(12 + 3);
    EXPECT_EQ(b4.sampleId, "SPL1:2");
    EXPECT_EQ(b4.dilutionFactor, 2);

    // The export's layout is one undoable step of the active plate.
    EXPECT_EQ(workbooks.state().activePlateId, workbook.plates[0].id);
    ASSERT_EQ(workbooks.state().undoStack.size(), 1u);
    EXPECT_EQ(workbooks.state().undoStack[0]->label, embeddedLayoutStep);
    workbooks.undoLayout();
    EXPECT_TRUE(activePlate(workbooks.state())->layout.assignments.empty());
}

TEST(ImportStorePlates, AnUncheckedPlateIsNotImported)
{
    WorkbookStore workbooks;
    ImportStore store(workbooks);
    store.startWithFilePath(test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt"));
    ASSERT_TRUE(store.togglePlate(1));
    EXPECT_EQ(store.state().checkedPlates, (std::vector<int>{0, 2}));
    ASSERT_TRUE(store.confirm());
    const Workbook& workbook = *workbooks.state().workbook;
    ASSERT_EQ(workbook.plates.size(), 2u);
    EXPECT_EQ(workbook.plates[0].name, "Plate 1");
    EXPECT_EQ(workbook.plates[1].name, "Plate 3");
}

TEST(ImportStorePlates, ASoftMaxExportOfTwoPlatesTakesItsStandardsGroup)
{
    WorkbookStore workbooks;
    ImportStore store(workbooks);
    store.startWithFilePath(test::fixturePath("exports/softmax/MD_SMP_absorbance_endpoint_example01.txt"));
    ASSERT_TRUE(store.confirm());
    const Workbook& workbook = *workbooks.state().workbook;
    ASSERT_EQ(workbook.plates.size(), 2u);
    const char* names[] = {"Plate01", "Plate02"};
    for (int p = 0; p < 2; ++p) {
        const Plate& plate = workbook.plates[static_cast<size_t>(p)];
        EXPECT_EQ(plate.name, names[p]);
        ASSERT_EQ(plate.reads.size(), 2u); // the readings and the instrument's reduced data
        EXPECT_EQ(plate.reads[0].label, names[p]);
        EXPECT_EQ(plate.reads[1].label, std::string(names[p]) + " (reduced)");
        EXPECT_EQ(roleCounts(plate.layout)["standard"], 21);
        const WellSpec& a1 = plate.layout.assignments.at(0);
        EXPECT_EQ(a1.concentration, 320);
    }
    EXPECT_EQ(workbook.plates[1].reads[0].values[0], 3.43082333333333);
}

TEST(ImportStorePlates, ALayoutTableThatContradictsItselfIsReportedNotApplied)
{
    // A Gen5 layout whose standard STD1 is given two concentrations.
    std::string text = "Layout\n\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n";
    std::string results = "Results\n\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n";
    for (char row = 'A'; row <= 'H'; ++row) {
        std::string ids(1, row);
        std::string conc;
        std::string od(1, row);
        for (int c = 1; c <= 12; ++c) {
            ids += "\tSTD1";
            conc += "\t" + std::string(row == 'A' && c == 1 ? "50" : "100");
            od += "\t0." + std::to_string(c + 10);
        }
        text += ids + "\tWell ID\n" + conc + "\tConc/Dil\n";
        results += od + "\t450\n";
    }
    WorkbookStore workbooks;
    ImportStore store(workbooks);
    ASSERT_TRUE(store.startWithPastedText(text + "\n" + results));
    const ImportState& state = store.state();
    ASSERT_EQ(state.kind, ImportKind::Proposal);
    ASSERT_EQ(state.proposal->plates.size(), 1u);
    EXPECT_FALSE(state.proposal->plates[0].layout);
    const auto& warnings = state.proposal->warnings;
    auto issue = std::find_if(warnings.begin(), warnings.end(),
                              [](const ImportIssue& i) { return i.code == "embedded-layout"; });
    ASSERT_NE(issue, warnings.end());
    EXPECT_EQ(issue->severity, "warning");
    EXPECT_EQ(issue->message.rfind("The layout written in the export was not applied: ", 0), 0u) << issue->message;
    ASSERT_TRUE(store.confirm());
    EXPECT_TRUE(workbooks.state().workbook->plates[0].layout.assignments.empty());
    EXPECT_TRUE(workbooks.state().undoStack.empty());
}

} // namespace
} // namespace kestrine
