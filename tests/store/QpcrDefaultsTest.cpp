// A qPCR plate starts its analysis on its Ct/Cq read and the straight line in
// log quantity; every other plate keeps the settings as they were.

#include "store/ImportStore.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"

#include "analysis/PlateSignal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

const Plate& importExport(WorkbookStore& workbooks, const char* fixture)
{
    ImportStore store(workbooks);
    store.startWithFilePath(test::fixturePath(std::string("exports/") + fixture));
    EXPECT_EQ(store.state().kind, ImportKind::Proposal) << fixture;
    EXPECT_TRUE(store.confirm()) << fixture;
    return *activePlate(workbooks.state());
}

TEST(QpcrDefaults, AnImportedQpcrPlateStartsOnItsCtReadAndTheLineInLogQuantity)
{
    WorkbookStore workbooks;
    QuantConfigStore config(workbooks);
    const std::string gen5 = importExport(workbooks, "gen5/endpoint_stdcurve_multiplate.txt").id;
    EXPECT_EQ(config.config(), defaultQuantConfig); // not a qPCR plate: nothing changes
    QuantConfigPatch fourPL;
    fourPL.modelId = "fourPL";
    config.setConfig(fourPL);

    // A QuantStudio export with its amplification frames: the frames are the
    // first reads, the CT reads come after them.
    const Plate& qpcr = importExport(workbooks, "quantstudio/appbio_quantstudio_example02.txt");
    ASSERT_GT(qpcr.reads.size(), 2U);
    EXPECT_EQ(qpcr.reads.front().label, "x1-m1 (Cycle 1)");
    EXPECT_EQ(config.config().modelId, "logLinear");
    EXPECT_EQ(primaryRead(qpcr, config.config())->label, "CT (Target Name IPC)");
    const std::string qpcrId = qpcr.id;

    // Settings of its own are kept when the plate is active again.
    QuantConfigPatch linear;
    linear.modelId = "linear";
    config.setConfig(linear);
    workbooks.setActivePlate(gen5);
    workbooks.setActivePlate(qpcrId);
    EXPECT_EQ(config.config().modelId, "linear");

    // A workbook opened with a qPCR plate and no analysis starts as an import does.
    Workbook opened = *workbooks.state().workbook;
    opened.analyses.clear();
    opened.plates = {opened.plates.back()};
    openWorkbook(workbooks, config, opened);
    EXPECT_EQ(config.config().modelId, "logLinear");
    opened.plates = {workbooks.state().workbook->plates.front()};
    opened.plates.front().source.parserId = "gen5";
    openWorkbook(workbooks, config, opened);
    EXPECT_EQ(config.config(), defaultQuantConfig);
}

} // namespace
} // namespace kestrine
