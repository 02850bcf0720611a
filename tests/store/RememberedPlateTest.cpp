// A workbook remembers the plate it was left on: it opens there again, and
// remembering is no edit (updatedAt and the history stay).

#include "store/WorkbookStore.h"

#include "persistence/Autosave.h"
#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Gives the sample workbook two more plates, copies of its first that differ only in id. The first
// keeps "wb-1-plate-1", the id the fallback cases expect.
Workbook threePlates()
{
    Workbook wb = test::sampleWorkbook();
    for (const char* id : {"second", "third"}) {
        // A copy, not a reference: its id is changed, and push_back may move the plates the vector
        // already holds.
        Plate plate = wb.plates.front();
        plate.id = id;
        wb.plates.push_back(plate);
    }
    return wb;
}

TEST(RememberedPlate, AWorkbookOpensOnThePlateItRemembersWhenItStillHasIt)
{
    struct Case {
        const char* name;
        Json remembered; // the member, or null for none
        std::string opensOn;
    };
    const std::vector<Case> cases = {
        {"nothing remembered", Json(), "wb-1-plate-1"},
        {"a plate of its own", Json("third"), "third"},
        {"a plate it no longer has", Json("gone"), "wb-1-plate-1"},
        {"not a text", Json(3), "wb-1-plate-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook wb = threePlates();
        // A null case leaves the member out altogether, so what is tested is a missing entry, not
        // an entry holding null.
        if (!c.remembered.is_null()) {
            wb.otherMembers = Json::object();
            wb.otherMembers["activePlateId"] = c.remembered;
        }
        EXPECT_EQ(rememberedPlateId(wb), c.opensOn);
        WorkbookStore store;
        store.loadWorkbook(wb);
        EXPECT_EQ(store.state().activePlateId, c.opensOn);
    }
    // Without plates there is no first plate to fall back on, so the result is empty.
    Workbook none = threePlates();
    none.plates.clear();
    EXPECT_FALSE(rememberedPlateId(none));
}

TEST(RememberedPlate, RememberingKeepsUpdatedAtAndHistoryAndIsAutosavedOnce)
{
    ManualTimers timers;
    std::vector<Workbook> written;
    AutosaveScheduler autosave{timers, [&](const Workbook& wb) { written.push_back(wb); }};
    WorkbookStore store{autosave};
    store.loadWorkbook(threePlates());
    // Loading schedules a write of its own; it has to go out and be cleared before the later
    // counts mean anything.
    timers.advance(400);
    written.clear();

    store.rememberActivePlate(); // the first plate: nothing to remember
    timers.advance(400);
    EXPECT_TRUE(written.empty());

    store.setActivePlate(std::string("second"));
    // The history needs a step to lose. It is added after the switch to "second", because changing
    // the active plate drops the history.
    store.editLayout([](Layout layout) { return layout; }, "Nothing");
    const std::string updatedAt = store.state().workbook->updatedAt;
    timers.advance(400);
    written.clear();
    store.rememberActivePlate();
    EXPECT_EQ(store.state().workbook->updatedAt, updatedAt);
    EXPECT_TRUE(canUndo(store.state()));
    EXPECT_EQ(rememberedPlateId(*store.state().workbook), "second");
    // Both calls fall within one 400 ms wait, and together they may give one write.
    store.rememberActivePlate();
    timers.advance(400);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(rememberedPlateId(written.front()), "second");

    // Read back from the file form, it opens there.
    WorkbookStore reopened;
    reopened.loadWorkbook(workbookFromJson(toJson(written.front())));
    EXPECT_EQ(reopened.state().activePlateId, "second");
}

} // namespace
} // namespace kestrine
