// Every real instrument export goes through the import state to a plate in a
// real workbook store, the way the Import view drives it: parse, keep the
// preselection (or drag a region where nothing was found), confirm.

#include "store/ImportStore.h"
#include "store/WorkbookStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

TEST(ImportStoreRealExports, EveryExportBecomesAPlate)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(test::fixturePath("exports"))) {
        if (entry.is_regular_file() && entry.path().filename() != "PROVENANCE.md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 50u);

    WorkbookStore workbooks; // no autosave
    ImportStore store(workbooks);
    size_t plates = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        store.startWithFilePath(path);
        const ImportState& state = store.state();
        ASSERT_EQ(state.kind, ImportKind::Proposal) << state.errorMessage;
        EXPECT_EQ(state.fileName, path.filename().string());
        if (state.selection.empty()) {
            // Nothing of the suggested format: take what the user would drag,
            // a corner of the table.
            store.addManualRegion({0, 0, 0, 0});
            ASSERT_FALSE(store.state().actionError) << *store.state().actionError;
        }
        // A layout table or the instrument's results never becomes a read.
        for (int index : store.state().selection) {
            EXPECT_TRUE(becomesRead(store.state().proposal->blocks[static_cast<size_t>(index)])) << index;
        }
        const size_t exportPlates = std::max<size_t>(1, store.state().checkedPlates.size());
        ASSERT_TRUE(store.confirm()) << store.state().actionError.value_or("");
        EXPECT_EQ(store.state().kind, ImportKind::Imported);
        EXPECT_GE(store.state().importedReadCount, 1);
        EXPECT_EQ(static_cast<size_t>(store.state().importedPlateCount), exportPlates);
        plates += exportPlates;
        store.startAgain();
    }
    ASSERT_TRUE(workbooks.state().workbook);
    EXPECT_EQ(workbooks.state().workbook->plates.size(), plates);
}

} // namespace
} // namespace kestrine
