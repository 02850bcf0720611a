// Soak of the editing stores over the library: thousands of random layout
// edits, undos, redos, paint strokes, plate switches and analysis-setting
// changes, with autosave on a manual clock. Every step is checked against a
// model of the active layout and its history built from the pure layout
// operations, and whenever the quiet period has passed the library must hold
// exactly the open workbook (save the updatedAt of a paint stroke that
// changed nothing, which by design schedules no write). KESTRINE_SOAK_STEPS sets the number of steps
// (500 here, 10,000 under `make soak`), KESTRINE_SOAK_SEED the random seed.

#include "SoakSettings.h"

#include "layout/LayoutOperations.h"
#include "model/DemoWorkbooks.h"
#include "persistence/Autosave.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/Timer.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kestrine {
namespace {

// One step of the modelled history: the layout to go back to and the label of the edit that it
// undoes or repeats. On the undo stack the layout is the one before the edit, on the redo stack
// the one after it.
struct ModelEntry {
    Layout layout;
    std::string label;
};

/// The layout and history the store should show for the active plate.
struct LayoutModel {
    Layout active;
    std::vector<ModelEntry> undo;
    std::vector<ModelEntry> redo;
    // Set while a paint stroke is open and empty otherwise. It keeps the layout from before the
    // first preview, which the later previews start from and which becomes the undo entry when the
    // stroke is committed.
    std::optional<Layout> strokeBase;
};

/// Names the first part in which two workbooks differ.
std::string difference(const Workbook& stored, const Workbook& open)
{
    if (stored.plates != open.plates) {
        return "the plates";
    }
    if (stored.analyses != open.analyses) {
        return "the analyses";
    }
    if (stored.updatedAt != open.updatedAt) {
        return "updatedAt only (" + stored.updatedAt + " stored, " + open.updatedAt + " open)";
    }
    // Equal workbooks end here too, so the answer means something only once operator== has said
    // that the two differ.
    return "other fields";
}

// Drives the real stores and a small model side by side with the same random choices and compares
// them after each step. The order of the members matters: the autosave is built from the timers
// and the library, and the store's callback hands workbooks to the autosave, so each is declared
// after what it uses and destroyed before it.
class Soak {
public:
    explicit Soak(unsigned seed)
        : m_random(seed)
        , m_library(test::makeTempDir("soak") / "kestrine.db")
        , m_autosave(m_timers, libraryWriter(m_library))
        , m_store([this](std::shared_ptr<const Workbook> workbook) {
            // The workbook handed over here carries whatever updatedAt earlier previews left, so
            // from now on the library is expected to catch up with it in full.
            m_touchedSinceScheduled = false;
            m_autosave.scheduleAutosave(std::move(workbook));
        })
        , m_config(m_store)
    {
        Workbook workbook = buildDemoWorkbooks().elisa;
        Plate second = workbook.plates.front();
        // The copy needs an id of its own, because switchPlate tells plates apart by id. It keeps
        // the reads of the first plate, so changeSettings finds a read to choose on either one.
        second.id = "soak-second-plate";
        second.name = "Second plate";
        second.layout = emptyLayout();
        workbook.plates.push_back(second);
        openWorkbook(m_store, m_config, workbook);
        m_model.active = activePlate(m_store.state())->layout;
    }

    void step(long n)
    {
        SCOPED_TRACE("step " + std::to_string(n));
        const unsigned pick = m_random() % 100;
        // Kept for the failure message, to be read against the ranges below. While a stroke is
        // open, a number of 20 or more stands for the commit that ran in place of the numbered
        // action.
        m_lastAction = std::to_string(pick);
        if (m_model.strokeBase && pick >= 20) {
            // A stroke in progress ends before anything else happens, as a
            // pointer release always comes first.
            commitStroke();
        } else if (pick < 20) {
            previewStroke();
        } else if (pick < 45) {
            editRole();
        } else if (pick < 55) {
            editProperty();
        } else if (pick < 60) {
            duplicate();
        } else if (pick < 72) {
            undo();
        } else if (pick < 82) {
            redo();
        } else if (pick < 92) {
            changeSettings();
        } else if (pick < 94) {
            switchPlate();
        } else {
            // Moves the manual clock by 0 to 899 ms, so that a pending write can fall due among
            // the edits and not just at the full checks.
            m_timers.advance(m_random() % 900);
        }
        expectModel();
    }

    /// Lets the quiet period pass (ending any stroke first) and checks that
    /// the library, read afresh, holds exactly the open workbook.
    void expectLibraryHoldsOpenWorkbook()
    {
        // The commit has to come before the clock moves: if the stroke changed anything it
        // schedules a write, and that write must also fall due in the advance below.
        if (m_model.strokeBase) {
            commitStroke();
        }
        m_timers.advance(kAutosaveDelayMs + 1);
        EXPECT_TRUE(m_autosave.pendingIds().empty());
        // A second connection to the same file, so that the comparison sees what was written and
        // not something the first connection holds in memory.
        LibraryDatabase reopened(m_library.file());
        const std::vector<Workbook> stored = reopened.listWorkbookRecords();
        ASSERT_EQ(stored.size(), 1u);
        Workbook open = *m_store.state().workbook;
        if (m_touchedSinceScheduled) {
            // A paint stroke that changed nothing leaves no history and
            // schedules nothing, though its previews touched updatedAt: the
            // library keeps the content and the earlier time.
            EXPECT_LE(stored.front().updatedAt, open.updatedAt);
            open.updatedAt = stored.front().updatedAt;
        }
        EXPECT_TRUE(stored.front() == open)
            << "the library lags behind the open workbook: " << difference(stored.front(), open)
            << " (last action: " << m_lastAction << ")";
        EXPECT_EQ(reopened.skippedRowsInLastListing(), 0);
    }

private:
    // Gives at least one well, in ascending order and without repeats, which the edit labels rely
    // on as they are built from wells.size(). The rectangle assumes the 8 rows by 12 columns of a
    // 96-well plate and is cut at the edges: from row 6, column 10 with the largest extents it
    // becomes rows 6 to 7 and columns 10 to 11, that is wells 82, 83, 94 and 95.
    std::vector<int> randomWells()
    {
        const int count = wellCount(activePlate(m_store.state())->format);
        std::vector<int> wells;
        if (m_random() % 2) {
            // A rectangle, as a marquee drag selects.
            const int columns = 12;
            const int r0 = m_random() % 8, c0 = m_random() % columns;
            const int r1 = std::min(7, r0 + static_cast<int>(m_random() % 3));
            const int c1 = std::min(columns - 1, c0 + static_cast<int>(m_random() % 6));
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    wells.push_back(r * columns + c);
        } else {
            for (int k = 1 + m_random() % 6; k > 0; --k)
                wells.push_back(m_random() % count);
            std::sort(wells.begin(), wells.end());
            wells.erase(std::unique(wells.begin(), wells.end()), wells.end());
        }
        return wells;
    }

    std::string randomRole()
    {
        static const char* const roles[] = {"standard",        "unknown",         "blank",
                                            "positiveControl", "negativeControl", "empty"};
        return roles[m_random() % 6];
    }

    // Records a new edit in the model: the old layout is saved before it is replaced, and the redo
    // steps are dropped. Nothing checks whether the layout changed, so the store too must add a
    // history entry for an edit that sets wells to what they already were.
    void edited(Layout next, const std::string& label)
    {
        m_model.undo.push_back({m_model.active, label});
        m_model.redo.clear();
        m_model.active = std::move(next);
    }

    void editRole()
    {
        const std::vector<int> wells = randomWells();
        const std::string role = randomRole();
        const std::string label = roleEditLabel(role, wells.size());
        m_store.editLayout([&](Layout layout) { return layoutWithRole(std::move(layout), wells, role); }, label);
        edited(layoutWithRole(m_model.active, wells, role), label);
    }

    void editProperty()
    {
        const std::vector<int> wells = randomWells();
        WellField field = WellField::Concentration;
        WellFieldValue value;
        switch (m_random() % 6) {
        case 0: field = WellField::SampleId, value = std::string("S") + std::to_string(m_random() % 9); break;
        // Eighths from 0 to 624.875, which a double holds exactly, so the later equality checks on
        // stored layouts meet no rounding.
        case 1: field = WellField::Concentration, value = std::ldexp(static_cast<double>(m_random() % 5000), -3); break;
        case 2: field = WellField::Unit, value = std::string(m_random() % 2 ? "ng/mL" : "\xC2\xB5g/mL"); break;
        case 3: field = WellField::DilutionFactor, value = static_cast<double>(1 + m_random() % 64); break;
        case 4: field = WellField::Excluded, value = m_random() % 2 == 0; break;
        default: field = WellField::Unit, value = std::string("furlongs"); break; // refused: nothing changes
        }
        const std::string label = propertyLabel(field, value);
        std::optional<Layout> expected;
        try {
            // The pure operation runs first and decides whether the edit is allowed. The store
            // must then agree in both directions, and after a refusal expectModel finds its layout
            // and history unchanged.
            expected = layoutWithProperty(m_model.active, wells, field, value);
        } catch (const Error&) {
        }
        try {
            m_store.editLayout(
                [&](Layout layout) { return layoutWithProperty(std::move(layout), wells, field, value); }, label);
            ASSERT_TRUE(expected) << "the store took an edit that fails";
        } catch (const Error&) {
            ASSERT_FALSE(expected) << "the store refused an edit that succeeds";
        }
        if (expected) {
            edited(*expected, label);
        }
    }

    void duplicate()
    {
        const std::vector<int> wells = randomWells();
        const std::string label = duplicateLabel(wells.size());
        m_store.editLayout([&](Layout layout) { return layoutWithDuplicates(std::move(layout), wells, 96); }, label);
        edited(layoutWithDuplicates(m_model.active, wells, 96), label);
    }

    // Called on an empty history as well, where the store must do nothing. Otherwise the label
    // moves along with its edit: after an edit from A to B labelled L the undo stack holds A with
    // L, and undoing it makes A active and puts B with L on the redo stack.
    void undo()
    {
        m_store.undoLayout();
        if (!m_model.undo.empty()) {
            ModelEntry entry = std::move(m_model.undo.back());
            m_model.undo.pop_back();
            m_model.redo.push_back({m_model.active, entry.label});
            m_model.active = std::move(entry.layout);
        }
    }

    void redo()
    {
        // Mirror image of undo(). Unlike a new edit, a redo leaves the remaining redo steps in
        // place.
        m_store.redoLayout();
        if (!m_model.redo.empty()) {
            ModelEntry entry = std::move(m_model.redo.back());
            m_model.redo.pop_back();
            m_model.undo.push_back({m_model.active, entry.label});
            m_model.active = std::move(entry.layout);
        }
    }

    void previewStroke()
    {
        const std::vector<int> wells = randomWells();
        if (!m_model.strokeBase) {
            m_model.strokeBase = m_model.active;
            m_strokeRole = randomRole();
        }
        m_store.previewStroke(wells, m_strokeRole);
        m_touchedSinceScheduled = true;
        // Computed from the base and not from the previous preview, so wells that were painted a
        // moment ago but are outside the new selection get their old content back. The role stays
        // the same for the whole stroke.
        m_model.active = layoutWithRole(*m_model.strokeBase, wells, m_strokeRole);
    }

    // Needs an open stroke, since it reads strokeBase unchecked. A stroke that ends with the
    // assignments it began with adds no undo entry and leaves the redo steps alone, in contrast to
    // edited().
    void commitStroke()
    {
        const std::string label = strokeLabel(m_strokeRole);
        m_store.commitStroke(label);
        if (m_model.strokeBase->assignments != m_model.active.assignments) {
            m_model.undo.push_back({*m_model.strokeBase, label});
            m_model.redo.clear();
        }
        m_model.strokeBase.reset();
    }

    void changeSettings()
    {
        static const char* const models[] = {"linear", "quadratic", "fourPL", "fivePL", "logLinear"};
        static const char* const weightings[] = {"none", "1/y", "1/y2", "1/yhat2", "1/x", "1/x2", "replicateVariance"};
        QuantConfigPatch patch;
        switch (m_random() % 5) {
        case 0: patch.modelId = models[m_random() % 5]; break;
        case 1: patch.weighting = weightings[m_random() % 7]; break;
        case 2: patch.extrapolationAllowed = m_random() % 2 == 0; break;
        case 3:
            patch.displayUnit = m_random() % 3 == 0 ? std::optional<std::string>()
                                                    : std::optional<std::string>("ng/mL");
            break;
        default: {
            const Plate* plate = activePlate(m_store.state());
            patch.primaryReadId = plate->reads[m_random() % plate->reads.size()].id;
        }
        }
        // Worked out before setConfig, because the patch has to be applied to the settings as they
        // were. Layout and history are not touched here, which expectModel confirms after the
        // step.
        const QuantConfig expected = applyPatch(m_config.config(), patch);
        m_config.setConfig(patch);
        EXPECT_EQ(m_config.config(), expected);
    }

    void switchPlate()
    {
        const Workbook& workbook = *m_store.state().workbook;
        const std::string& next = workbook.plates[m_random() % workbook.plates.size()].id;
        // Drawing the plate that is already active is passed over. A real switch starts with an
        // empty history, even on a plate visited before, so the model is reset to the layout the
        // store shows.
        if (next != *m_store.state().activePlateId) {
            m_store.setActivePlate(next);
            m_model = LayoutModel{activePlate(m_store.state())->layout, {}, {}, {}};
        }
    }

    // Compares the active layout, the depth of both stacks and the top undo entry. Deeper entries
    // are checked when undo brings them to the top or makes them active.
    void expectModel()
    {
        const WorkbookState& state = m_store.state();
        ASSERT_NE(activePlate(state), nullptr);
        ASSERT_EQ(activePlate(state)->layout, m_model.active);
        ASSERT_EQ(state.undoStack.size(), m_model.undo.size());
        ASSERT_EQ(state.redoStack.size(), m_model.redo.size());
        if (!m_model.undo.empty()) {
            ASSERT_EQ(state.undoStack.back()->layout, m_model.undo.back().layout);
            ASSERT_EQ(state.undoStack.back()->label, m_model.undo.back().label);
        }
        ASSERT_EQ(state.strokeBase != nullptr, m_model.strokeBase.has_value());
    }

    std::mt19937 m_random;
    ManualTimers m_timers;
    LibraryDatabase m_library;
    AutosaveScheduler m_autosave;
    WorkbookStore m_store;
    QuantConfigStore m_config;
    LayoutModel m_model;
    std::string m_strokeRole = "standard";
    std::string m_lastAction;
    bool m_touchedSinceScheduled = false;
};

TEST(StoreSoak, RandomEditsUndosAndSettingsEndWithTheLibraryHoldingTheWorkbook)
{
    const long steps = test::soakSetting("KESTRINE_SOAK_STEPS", 500);
    const unsigned seed = static_cast<unsigned>(test::soakSetting("KESTRINE_SOAK_SEED", 20261214));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(steps) + " steps");
    Soak soak(seed);
    for (long n = 0; n < steps; ++n) {
        soak.step(n);
        // An ASSERT in a helper returns from that helper alone, so the loop has to look for the
        // failure itself. Going on would only repeat the same mismatch at each later step.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        if (n % 100 == 99) {
            soak.expectLibraryHoldsOpenWorkbook();
        }
    }
    soak.expectLibraryHoldsOpenWorkbook();
}

} // namespace
} // namespace kestrine
