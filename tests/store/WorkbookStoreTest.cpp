/*
 * Runs the workbook store as a whole: importing plates, editing and undoing layouts, painting
 * strokes, switching plates and writing through to autosave. An action publishes a new state, may
 * stamp updatedAt from the clock and may schedule a write, which goes out after 400 ms without
 * another. The analysis settings live in a second store that follows the workbook and writes its
 * changes back into it. Time moves only by hand, so stamps and writes can be checked exactly. The
 * last tests put a real library database behind the autosave instead of a recording list.
 */
#include "store/WorkbookStore.h"

#include "persistence/Autosave.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/WorkbookFile.h"
#include "persistence/SampleWorkbook.h"
#include "store/QuantConfigStore.h"
#include "support/TestSupport.h"
#include "util/Identity.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::sampleWorkbook;

// Well w reads base + w, so a value shows which block it came from: 200 in the first well means
// the block made with base 200. The region is the same for every format.
DetectedBlock block(PlateFormat format, double base, std::optional<std::string> label = {})
{
    DetectedBlock b;
    b.format = format;
    b.region = Region{2, 9, 1, 12};
    for (int w = 0; w < format; ++w) {
        b.values.emplace_back(base + w);
    }
    b.label = std::move(label);
    return b;
}

ImportProposal proposal(std::vector<DetectedBlock> blocks)
{
    ImportProposal p;
    p.parserId = "generic";
    p.parserVersion = "1";
    p.blocks = std::move(blocks);
    // Rows of different lengths, a non-ASCII cell and an empty row, to exercise the raw text kept
    // with an imported plate.
    p.raw = {{"Plate", "1"}, {"0.1", "0.2", "\xC2\xB5"}, {}};
    return p;
}

const ImportedFile kFile{"export.csv", 42, "bytes of the export"};

/// The stores as the application wires them: autosave on manual timers into
/// a recording writer, a clock that moves only when told, and a counter of
/// notifications.
struct StoreFixture : ::testing::Test {
    // Declared ahead of scopedClock, which reads it through this; changing the number changes the
    // time the stores see.
    int64_t clock = 1767225600000; // 2026-01-01T00:00:00.000Z
    ScopedClock scopedClock{[this] { return clock; }};
    ManualTimers timers;
    std::vector<Workbook> written;
    // The writer appends to written, and the stores below hold on to the scheduler, so the
    // declaration order here is also the order of dependence.
    AutosaveScheduler autosave{timers, [this](const Workbook& wb) { written.push_back(wb); }};
    WorkbookStore store{autosave};
    QuantConfigStore config{store};
    int notifications = 0;
    Subscription counting = store.subscribe([this](const WorkbookState&, const WorkbookState&) { ++notifications; });

    // Refers into the current state. Tests that compare across actions copy the layout out first.
    const Plate& active() const
    {
        const Plate* plate = activePlate(store.state());
        EXPECT_NE(plate, nullptr);
        return *plate;
    }
    /// Opens a sample workbook whose plate has an empty layout, then lets its
    /// autosave happen and resets the counters.
    void openSample()
    {
        Workbook wb = sampleWorkbook();
        wb.plates[0].layout = emptyLayout();
        openWorkbook(store, config, wb);
        settle();
    }
    // Moves the timers but not the clock: pending writes go out, while a later action would still
    // get the same timestamp. Notifications are zeroed too, so counts start after the setup.
    void settle()
    {
        timers.advance(10000);
        written.clear();
        notifications = 0;
    }
    // The clock goes first, so a write fired by the timers already sees the new time.
    void tick(int64_t ms)
    {
        clock += ms;
        timers.advance(ms);
    }
    // Replaces the whole entry of each well, so concentration, unit and the like are lost.
    // Painting a stroke differs: it changes the role and keeps the rest.
    static Layout assign(Layout layout, std::vector<int> wells, const std::string& role)
    {
        for (int w : wells) {
            layout.assignments[w] = WellSpec{role, {}, {}, {}, {}, {}, false};
        }
        return layout;
    }
    // An ordinary layout edit, so each call is one undo step under the given label.
    void paint(std::vector<int> wells, const std::string& role, const std::string& label)
    {
        store.editLayout([&](Layout l) { return assign(std::move(l), wells, role); }, label);
    }
};

TEST_F(StoreFixture, ImportPlateRefusesBadSelectionsAndChangesNothing)
{
    // Every refusal must come before any state is made: no workbook appears, no listener is called
    // and nothing is scheduled. An index that does not exist is refused only when no valid one
    // remains.
    struct Case {
        std::vector<int> indices;
        std::vector<DetectedBlock> blocks;
        std::string message;
    } cases[] = {
        {{}, {block(96, 0)}, "importPlate requires at least one selected block."},
        {{5},
         {block(96, 0), block(96, 1), block(96, 2)},
         "importPlate: none of the selected block indices exist on this proposal."},
        {{-1}, {block(96, 0)}, "importPlate: none of the selected block indices exist on this proposal."},
        {{0, 1},
         {block(96, 0), block(384, 1)},
         "importPlate: all selected blocks must share the same plate format to become one Plate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THROW_MSG(store.importPlate(kFile, proposal(c.blocks), c.indices, "P", false), c.message);
        EXPECT_FALSE(store.state().workbook);
        EXPECT_EQ(notifications, 0);
    }
    timers.advance(1000);
    EXPECT_TRUE(written.empty());
}

TEST_F(StoreFixture, ImportPlateWithNoWorkbookCreatesOneNamedAfterThePlate)
{
    // Index 7 matches no block and is skipped, because 0 and 2 do exist.
    Plate plate = store.importPlate(kFile, proposal({block(96, 0), block(96, 100), block(96, 200)}), {0, 7, 2},
                                    "Plate A", true);
    EXPECT_EQ(notifications, 1);
    const WorkbookState& s = store.state();
    ASSERT_TRUE(s.workbook);
    EXPECT_EQ(s.workbook->name, "Plate A");
    ASSERT_EQ(s.workbook->plates.size(), 1u);
    EXPECT_EQ(s.workbook->plates[0], plate);
    EXPECT_EQ(s.activePlateId, plate.id);
    EXPECT_EQ(s.workbook->updatedAt, "2026-01-01T00:00:00.000Z");

    // Blocks 0 and 2, in the order given; unlabelled blocks are numbered.
    ASSERT_EQ(plate.reads.size(), 2u);
    EXPECT_EQ(plate.reads[0].label, "Read 1");
    EXPECT_EQ(plate.reads[1].label, "Read 2");
    // The second read is block 2, whose first well holds its base, 200; block 1 would have given
    // 100.
    EXPECT_EQ(plate.reads[1].values[0], 200);
    EXPECT_EQ(plate.format, 96);
    EXPECT_EQ(plate.layout, emptyLayout());
    EXPECT_EQ(plate.source.sha256, sha256Hex("bytes of the export"));
    // Cells are joined by commas and rows by line breaks, with the non-ASCII bytes kept as they
    // were.
    EXPECT_EQ(plate.source.rawText, "Plate,1\n0.1,0.2,\xC2\xB5\n");
    // One region stands for the plate although two blocks were chosen.
    EXPECT_EQ(plate.source.detectedRegion, (DetectedRegion{2, 9, 1, 12}));
    EXPECT_EQ(plate.source.fileName, "export.csv");
    EXPECT_EQ(plate.source.fileSize, 42);
    EXPECT_EQ(plate.source.importedAt, "2026-01-01T00:00:00.000Z");
    EXPECT_TRUE(plate.source.userCorrected);

    // Exactly the quiet period, so the write is due now.
    tick(400);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], *s.workbook);
}

TEST_F(StoreFixture, ImportPlateAppendsToTheOpenWorkbookAndKeepsTheSettings)
{
    openSample();
    config.setConfig({.modelId = std::string("quadratic")});
    paint({0}, "blank", "Blank");
    // Moves the clock on by a second, so the import gets a stamp of its own, 00:00:01.
    tick(1000);
    // A 384-well plate may join a 96-well one in the same workbook; formats must agree only among
    // the blocks of one plate.
    Plate plate = store.importPlate(kFile, proposal({block(384, 0)}), {0}, "Second", false);
    const WorkbookState& s = store.state();
    ASSERT_EQ(s.workbook->plates.size(), 2u);
    EXPECT_EQ(s.workbook->plates[1].id, plate.id);
    EXPECT_EQ(s.activePlateId, plate.id);
    // The import makes the new plate active, and the undo steps of the plate painted before do not
    // carry over.
    EXPECT_FALSE(canUndo(s));
    EXPECT_EQ(s.workbook->updatedAt, "2026-01-01T00:00:01.000Z");
    EXPECT_EQ(config.config().modelId, "quadratic");
}

TEST_F(StoreFixture, UndoRedoRestoreLayoutsExactly)
{
    openSample();
    const Layout original = active().layout;
    store.editLayout(
        [](Layout l) {
            // Fills in several fields and a template id, so that undo and redo are checked on the
            // whole layout, not just on the roles.
            l.assignments[5] = WellSpec{"standard", std::string("S"), 12.5, std::string("ng/mL"), 2.0, {}, false};
            l.templateId = "t1";
            return l;
        },
        "Assign standard");
    const Layout edited = active().layout;
    paint({6}, "unknown", "Assign unknown");
    EXPECT_EQ(store.state().undoStack.size(), 2u);
    EXPECT_EQ(store.state().undoStack.back()->label, "Assign unknown");

    store.undoLayout();
    EXPECT_EQ(active().layout, edited);
    store.undoLayout();
    EXPECT_EQ(active().layout, original);
    EXPECT_FALSE(canUndo(store.state()));
    store.undoLayout(); // nothing left: no action
    EXPECT_EQ(store.state().redoStack.size(), 2u);
    // The step undone last is on top and is redone first. It keeps its label.
    EXPECT_EQ(store.state().redoStack.back()->label, "Assign standard");

    store.redoLayout();
    EXPECT_EQ(active().layout, edited);
    // After one redo, "Assign unknown" is still waiting to be redone. A new edit drops it, since
    // it no longer follows from the current layout.
    paint({7}, "blank", "Assign blank");
    EXPECT_FALSE(canRedo(store.state()));

    // An edit that changes nothing is still a step; one that throws is none.
    store.editLayout([](Layout l) { return l; }, "Nothing");
    EXPECT_EQ(store.state().undoStack.back()->label, "Nothing");
    const int before = notifications;
    // The function runs before anything is published, so its exception leaves the state and the
    // history untouched.
    EXPECT_THROW_MSG(store.editLayout([](Layout) -> Layout { fail("edit: refused."); }, "Refused"), "edit: refused.");
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(store.state().undoStack.back()->label, "Nothing");
    // Four edits, two undos and one redo. The undo with nothing left and the refused edit do not
    // count.
    EXPECT_EQ(notifications, 7); // once per action that did something
}

TEST_F(StoreFixture, PaintStrokePreviewsWithoutHistory)
{
    openSample();
    store.editLayout(
        [](Layout l) {
            l.assignments[1] = WellSpec{"standard", std::string("S1"), 100.0, std::string("ng/mL"),
                                        1.0,        std::string("g"),  true};
            l.assignments[2] = WellSpec{"blank", {}, {}, {}, {}, {}, false};
            return l;
        },
        "Setup");
    const Layout base = active().layout;
    settle();

    // Over A1 and A2, then back to A1 only: A2 returns to its base state.
    store.previewStroke({0, 1}, "unknown");
    EXPECT_EQ(active().layout.assignments.at(1).role, "unknown");
    EXPECT_EQ(active().layout.assignments.at(1).concentration, 100.0); // other fields kept
    // Each call names all wells of the stroke so far and is applied to the layout from before the
    // stroke, not to the last preview. That is how A2 gets back its role and every other field.
    store.previewStroke({0}, "unknown");
    EXPECT_EQ(active().layout.assignments.at(1), base.assignments.at(1));
    EXPECT_EQ(active().layout.assignments.at(0), (WellSpec{"unknown", {}, {}, {}, {}, {}, false}));
    // While a stroke is open, strokeBase holds the layout it began from; the one undo step is
    // still the setup.
    EXPECT_TRUE(store.state().strokeBase);
    EXPECT_EQ(store.state().undoStack.size(), 1u);
    EXPECT_EQ(notifications, 2);
    EXPECT_NE(store.state().workbook->updatedAt, "");
    timers.advance(1000);
    EXPECT_TRUE(written.empty()); // previews are not saved

    store.commitStroke("Paint unknown");
    EXPECT_FALSE(store.state().strokeBase);
    EXPECT_EQ(store.state().undoStack.size(), 2u);
    // The step holds the layout from before the stroke, so one undo takes back the whole stroke,
    // however many previews it had.
    EXPECT_EQ(store.state().undoStack.back()->layout, base);
    timers.advance(400);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].plates[0].layout, active().layout);

    // A stroke that paints wells with the role they hold leaves no history.
    settle();
    // A3 is blank already, so the layout equals its base at the commit: no step and no write.
    store.previewStroke({2}, "blank");
    store.commitStroke("Paint blank");
    EXPECT_EQ(store.state().undoStack.size(), 2u);
    timers.advance(1000);
    EXPECT_TRUE(written.empty());

    // Erasing removes the whole entry; leaving the well brings it all back.
    store.previewStroke({1, 2}, "empty");
    // The role "empty" is not stored; it means the well has no entry at all.
    EXPECT_EQ(active().layout.assignments.count(1), 0u);
    store.previewStroke({2}, "empty");
    EXPECT_EQ(active().layout.assignments.at(1), base.assignments.at(1));
    store.commitStroke("Erase");
    EXPECT_EQ(active().layout.assignments.count(2), 0u);

    // Wells outside the plate are ignored; a commit without a stroke is no step.
    store.previewStroke({96, -1}, "blank");
    store.commitStroke("Outside");
    EXPECT_EQ(store.state().undoStack.back()->label, "Erase");
    store.commitStroke("No stroke");
    EXPECT_EQ(store.state().undoStack.back()->label, "Erase");
}

TEST_F(StoreFixture, PaintStrokeKeepsLayoutMembersFromNewerFiles)
{
    openSample();
    store.editLayout(
        [](Layout l) {
            l.templateId = "bca-8-triplicate";
            // A member this code does not know. Previews rebuild the assignments from the base and
            // must carry such members along.
            l.otherMembers = Json{{"paintedBy", "a newer build"}};
            return l;
        },
        "Setup");

    store.previewStroke({0, 1}, "standard");
    EXPECT_EQ(active().layout.otherMembers, (Json{{"paintedBy", "a newer build"}}));
    EXPECT_EQ(active().layout.templateId, "bca-8-triplicate");
    store.commitStroke("Standard painted");
    EXPECT_EQ(active().layout.otherMembers, (Json{{"paintedBy", "a newer build"}}));
    EXPECT_EQ(active().layout.assignments.at(1).role, "standard");
    // Goes back to the setup, not to an empty layout: the assignments go, the template id step's
    // other member stays.
    store.undoLayout();
    EXPECT_EQ(active().layout.otherMembers, (Json{{"paintedBy", "a newer build"}}));
    EXPECT_TRUE(active().layout.assignments.empty());
}

TEST_F(StoreFixture, ActionsTouchAndAutosaveAsListed)
{
    // touches says whether updatedAt takes the current time, schedules whether one write follows
    // after 400 ms. prepare sets up what the action needs, such as a step to undo, and is kept out
    // of the counts.
    struct Case {
        const char* action;
        std::function<void()> run;
        bool touches;
        bool schedules;
        std::function<void()> prepare = [] {};
    } cases[] = {
        {"loadWorkbook", [&] { store.loadWorkbook(sampleWorkbook("other")); }, false, true},
        {"newWorkbook", [&] { store.newWorkbook("Fresh"); }, true, false},
        {"importPlate", [&] { store.importPlate(kFile, proposal({block(96, 0)}), {0}, "P", false); }, true, true},
        {"upsertQuantAnalysis (new)",
         [&] {
             // Settings that differ from the stored analysis are a change; the next case passes
             // the stored ones again and must do nothing.
             QuantConfig fivePL;
             fivePL.modelId = "fivePL";
             store.upsertQuantAnalysis(fivePL, {});
         },
         true, true},
        {"upsertQuantAnalysis (same)",
         [&] { store.upsertQuantAnalysis(sampleWorkbook().analyses[0].config, sampleWorkbook().analyses[0].readIds); },
         false, false},
        {"setActivePlate", [&] { store.setActivePlate(std::string("elsewhere")); }, false, false},
        {"editLayout", [&] { paint({3}, "blank", "Blank"); }, true, true},
        {"undoLayout", [&] { store.undoLayout(); }, true, true, [&] { paint({3}, "blank", "Blank"); }},
        {"redoLayout", [&] { store.redoLayout(); }, true, true,
         [&] {
             paint({3}, "blank", "Blank");
             store.undoLayout();
         }},
        {"previewStroke", [&] { store.previewStroke({4}, "unknown"); }, true, false},
        {"commitStroke", [&] { store.commitStroke("Paint"); }, false, true,
         [&] { store.previewStroke({4}, "unknown"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The cases share one store, so each starts by opening the sample afresh.
        openWorkbook(store, config, sampleWorkbook());
        c.prepare();
        settle();
        const std::string before = store.state().workbook->updatedAt;
        // Separates the action's time from that of the preparation; without it an action that
        // stamps could repeat the old value and look as if it had not.
        tick(1000);
        c.run();
        const std::string stamp = isoTimestamp(clock);
        EXPECT_EQ(store.state().workbook->updatedAt != before, c.touches);
        // The two halves of a stroke divide the work: the preview stamps the time without a write,
        // the commit schedules the write without a new stamp.
        if (c.touches) {
            EXPECT_EQ(store.state().workbook->updatedAt, stamp);
        }
        timers.advance(400);
        EXPECT_EQ(written.size(), c.schedules ? 1u : 0u);
    }
}

TEST_F(StoreFixture, TenQuickEditsGiveOneWriteWithTheFinalLayout)
{
    openSample();
    for (int i = 0; i < 10; ++i) {
        paint({i}, "unknown", "Edit");
        // The gaps of 250 ms are shorter than the 400 ms wait, so each edit restarts it. No time
        // passes after the tenth, so the 399 + 1 ms below count from the last edit.
        tick(i < 9 ? 250 : 0);
    }
    tick(399);
    EXPECT_TRUE(written.empty());
    tick(1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].plates[0].layout.assignments.size(), 10u);
    EXPECT_EQ(written[0], *store.state().workbook);
}

TEST_F(StoreFixture, QuantSettingsAreWrittenThroughOnce)
{
    // Opening a workbook takes over the settings of its analysis.
    openSample();
    EXPECT_EQ(config.config(), sampleWorkbook().analyses[0].config);

    QuantConfigPatch patch;
    patch.modelId = "fourPL";
    patch.primaryReadId = std::string("wb-1-read-1");
    patch.referenceReadId = std::string("ref");
    patch.displayUnit = std::string("ng/mL");
    config.setConfig(patch);
    const WorkbookState& s = store.state();
    ASSERT_EQ(s.workbook->analyses.size(), 1u);
    const Analysis& analysis = s.workbook->analyses[0];
    EXPECT_EQ(analysis.id, "wb-1-analysis"); // replaced in place, id kept
    // The reads of the analysis follow from the settings: the primary read first, then the
    // reference.
    EXPECT_EQ(analysis.readIds, (std::vector<std::string>{"wb-1-read-1", "ref"}));
    EXPECT_EQ(analysis.config.displayUnit, "ng/mL");
    EXPECT_EQ(analysis.engineVersion, "0.8.0");
    const std::string stamp = s.workbook->updatedAt;

    tick(50);
    config.setConfig(patch); // same settings: nothing changes
    EXPECT_EQ(store.state().workbook->updatedAt, stamp);
    tick(400);
    EXPECT_EQ(written.size(), 1u);

    // A field passed with no value removes it.
    QuantConfigPatch clear;
    // Two levels of optional: an outer one left unset means "leave this field", an outer one
    // holding an empty inner one means "remove it". The model, not mentioned here, stays fourPL.
    clear.displayUnit = std::optional<std::string>();
    config.setConfig(clear);
    EXPECT_FALSE(config.config().displayUnit);
    EXPECT_FALSE(store.state().workbook->analyses[0].config.displayUnit);
    EXPECT_EQ(config.config().modelId, "fourPL");

    config.reset();
    EXPECT_EQ(config.config(), defaultQuantConfig);
    Workbook none = sampleWorkbook("none");
    none.analyses.clear();
    // A workbook without an analysis has no settings to take over, so the defaults apply.
    openWorkbook(store, config, none);
    EXPECT_EQ(config.config(), defaultQuantConfig);
}

TEST_F(StoreFixture, ActivePlateAndHistory)
{
    Workbook wb = sampleWorkbook();
    Plate second = wb.plates[0];
    second.id = "second";
    wb.plates.push_back(second);
    openWorkbook(store, config, wb);
    EXPECT_EQ(store.state().activePlateId, "wb-1-plate-1");
    paint({10}, "blank", "Blank");
    settle();
    // Choosing the plate that is already active is no action: nobody is notified and the history
    // stays.
    store.setActivePlate(std::string("wb-1-plate-1"));
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(canUndo(store.state()));

    store.setActivePlate(std::string("second"));
    EXPECT_EQ(notifications, 1);
    // The steps hold layouts of the plate just left, and undoing them here would put them on the
    // wrong plate.
    EXPECT_FALSE(canUndo(store.state()));
    // An unknown id is accepted and counts as a change, but then no plate is active and edits have
    // nothing to work on.
    store.setActivePlate(std::string("no such plate"));
    EXPECT_FALSE(activePlate(store.state()));
    paint({1}, "blank", "Ignored"); // no active plate: nothing happens
    EXPECT_EQ(notifications, 2);

    Workbook empty = sampleWorkbook("empty");
    empty.plates.clear();
    openWorkbook(store, config, empty);
    // No plates means no active id, and opening leaves the workbook itself as it was.
    EXPECT_FALSE(store.state().activePlateId);
    EXPECT_EQ(*store.state().workbook, empty);
}

TEST_F(StoreFixture, PublishedStatesAreNeverChanged)
{
    openSample();
    auto before = store.snapshot();
    // A copy by value to compare with, since the snapshot itself is what must not change under the
    // four actions.
    const Workbook copy = *before->workbook;
    paint({0}, "blank", "Blank");
    store.previewStroke({1}, "unknown");
    store.commitStroke("Paint");
    store.undoLayout();
    EXPECT_EQ(*before->workbook, copy);
    EXPECT_TRUE(before->undoStack.empty());
    // Compares the snapshots themselves, not their contents: actions publish a new state beside
    // the old one.
    EXPECT_NE(store.snapshot(), before);
}

/// The stores writing through autosave into a library file of their own.
struct LibraryStores : ::testing::Test {
    ManualTimers timers;
    // Declared before the scheduler whose writer uses it, so it is destroyed after that scheduler.
    LibraryDatabase library{test::makeTempDir("store-library") / "kestrine.db"};
    AutosaveScheduler autosave{timers, libraryWriter(library)};
    WorkbookStore store{autosave};
    QuantConfigStore config{store};
};

TEST_F(LibraryStores, OpeningAFileStoresItUnderItsOwnIdAndFlushesOnClose)
{
    Workbook stale = sampleWorkbook("shared-id");
    stale.name = "Stale copy";
    // Takes the id first, so that opening the file has to replace this record. Two records at the
    // end, not three, show that it did.
    library.putWorkbookRecord(stale);
    library.putWorkbookRecord(sampleWorkbook("other"));

    const Workbook fromFile = sampleWorkbook("shared-id");
    openWorkbook(store, config, parseWorkbookFile(workbookFileText(fromFile)).workbook);
    timers.advance(400);
    auto listed = library.listWorkbookRecords();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1], fromFile);

    // An edit still waiting for its quiet period is written when the window closes.
    store.editLayout(
        [](Layout l) {
            l.assignments.clear();
            return l;
        },
        "Clear");
    // No timer is advanced after the edit: the flush alone must bring it to the library.
    EXPECT_TRUE(autosave.flushPendingWrites());
    EXPECT_TRUE(library.listWorkbookRecords()[1].plates[0].layout.assignments.empty());
}

TEST_F(LibraryStores, MembersOfANewerVersionSurviveEditsAndAutosave)
{
    // Adds unknown members at four depths: the workbook, a plate's source, an analysis and its
    // settings. Each must survive reading, editing, saving and listing.
    Json record = toJson(sampleWorkbook("newer"));
    record["future"] = "kept";
    record["plates"][0]["source"]["instrument"] = "reader-3";
    record["analyses"][0]["notes"] = "kept too";
    record["analyses"][0]["config"]["hookEffect"] = "guarded";
    openWorkbook(store, config, workbookFromJson(record));

    store.editLayout(
        [](Layout l) {
            l.assignments.erase(l.assignments.begin());
            return l;
        },
        "Clear one");
    QuantConfigPatch patch;
    // Changes one known setting, which replaces the stored settings of the analysis. The unknown
    // "hookEffect" beside it has to come through that replacement.
    patch.modelId = "fourPL";
    config.setConfig(patch);
    timers.advance(400);

    const auto listed = library.listWorkbookRecords();
    ASSERT_EQ(listed.size(), 1u);
    const Json stored = toJson(listed[0]);
    EXPECT_EQ(stored["future"], "kept");
    EXPECT_EQ(stored["plates"][0]["source"]["instrument"], "reader-3");
    EXPECT_EQ(stored["analyses"][0]["notes"], "kept too");
    EXPECT_EQ(stored["analyses"][0]["config"]["hookEffect"], "guarded");
    EXPECT_EQ(stored["analyses"][0]["config"]["modelId"], "fourPL");
}

} // namespace
} // namespace kestrine
