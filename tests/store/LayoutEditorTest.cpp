/*
 * Checks how edits to the selected wells become changes to the active plate's layout and steps in
 * its undo history. The fixture's editor works on one workbook store and one selection store; a
 * test selects wells, calls the editor, then reads the layout and the undo labels back from the
 * workbook. A painter added by a second fixture follows drags of the same selection with a brush
 * role and makes one step of each drag that changes something. Edits that fail or have no wells to
 * act on must leave the history as it was.
 */
#include "layout/LayoutCsv.h"
#include "store/LayoutEditor.h"
#include "util/Identity.h"

#include "layout/LayoutTestHelpers.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

using test::spec;
using test::well;
using test::wells;

class LayoutEditorTest : public ::testing::Test {
protected:
    LayoutEditorTest()
        : editor(workbook, selection)
    {
        // Each test starts with one 96-well plate that has no reads and no assigned wells.
        Workbook wb;
        wb.id = "wb";
        wb.name = "Test";
        Plate plate;
        plate.id = "p1";
        plate.name = "Plate 1";
        plate.format = 96;
        wb.plates.push_back(plate);
        workbook.loadWorkbook(wb);
    }

    // Looks the plate up again on each call, so it follows edits and undos; a test that needs an
    // earlier layout has to copy it first.
    const Layout& layout() const { return activePlate(workbook.state())->layout; }
    // Oldest step first, so back() is the latest edit.
    std::vector<std::string> undoLabels() const
    {
        std::vector<std::string> out;
        for (const auto& e : workbook.state().undoStack) {
            out.push_back(e->label);
        }
        return out;
    }
    void select(std::initializer_list<std::string_view> labels)
    {
        selection.clear();
        for (int w : wells(labels)) {
            // The second flag adds the well to the selection instead of replacing it. Such a click
            // also paints nothing, so the brush tests can use this helper.
            selection.click(w, {false, true});
        }
    }
    void setLayout(std::map<int, WellSpec> assignments, std::optional<std::string> templateId = std::nullopt)
    {
        // Goes through the editor and so leaves a step labelled "setup" in the history, which the
        // label checks and undo counts have to include.
        editor.replaceLayout(assignments, "setup", templateId);
    }

    // The editor is constructed from these two stores, and members are initialised in the order
    // they are declared, so both must come before it.
    WorkbookStore workbook;
    SelectionStore selection;
    LayoutEditor editor;
};

TEST_F(LayoutEditorTest, ExcludingWithAReasonIsOneStepThatUndoRestores)
{
    // Excluding a well records the time, so the clock is held still to let the whole record be
    // compared.
    ScopedClock clock([] { return int64_t{1799117473000}; }); // 2027-01-05T02:51:13.000Z
    setLayout({{well("A1"), spec("standard", "STD1", 250)}, {well("A2"), spec("standard", "STD1", 250)}});
    const Layout before = layout();
    select({"A1", "A2"});
    editor.excludeSelection("pipetting error");
    for (const char* label : {"A1", "A2"}) {
        const WellSpec& s = layout().assignments.at(well(label));
        EXPECT_TRUE(s.excluded);
        EXPECT_EQ(s.exclusion, (WellExclusion{"pipetting error", "2027-01-05T02:51:13.000Z"}));
    }
    EXPECT_EQ(undoLabels().back(), "Exclude wells");

    // One well by its index, as the Analyse view's offer does, with its own label.
    excludeWells(workbook, {well("B3"), 96, -1}, "outlier", "Exclude B3 (outlier)");
    // B3 had no assignment before; excluding it creates one, which is the third well counted
    // below. Index 96 is one past the last well, 95.
    EXPECT_EQ(layout().assignments.at(well("B3")).exclusion->reason, "outlier");
    EXPECT_EQ(layout().assignments.size(), 3u); // wells off the plate are skipped
    EXPECT_EQ(undoLabels().back(), "Exclude B3 (outlier)");
    excludeWells(workbook, {96}, "outlier", "nothing"); // no well of the plate: no step
    EXPECT_EQ(undoLabels().back(), "Exclude B3 (outlier)");

    workbook.undoLayout();
    // The two undos take back the B3 step and then the "Exclude wells" step, leaving only the
    // setup. The redo below therefore brings back the exclusion of A1 and A2, with its reason.
    workbook.undoLayout();
    EXPECT_EQ(layout(), before);
    workbook.redoLayout();
    EXPECT_EQ(layout().assignments.at(well("A1")).exclusion->reason, "pipetting error");
}

TEST_F(LayoutEditorTest, EachOperationIsOneUndoStepWithItsLabel)
{
    setLayout({{well("A1"), spec("standard", "STD1", 250)}}, "growth-3x3");
    select({"A1", "A2", "A3"});
    editor.setSelectionRole("blank");
    EXPECT_EQ(layout().assignments.at(well("A1")), spec("blank", "STD1", 250)); // the concentration stays
    EXPECT_EQ(layout().assignments.at(well("A3")), spec("blank"));
    EXPECT_EQ(layout().templateId, "growth-3x3"); // untouched fields pass through

    // Three settings of the same field stay three steps; only editSelectionField folds repeated
    // values together.
    editor.setSelectionProperty(WellField::Concentration, 2.0);
    editor.setSelectionProperty(WellField::Concentration, 25.0);
    editor.setSelectionProperty(WellField::Concentration, 250.0);
    editor.setSelectionProperty(WellField::Excluded, true);
    // An empty value clears the field, and for the excluded flag that is labelled as including the
    // wells again.
    editor.setSelectionProperty(WellField::Excluded, std::monostate{});
    // The optional last argument replaces the label the editor would choose.
    editor.setSelectionProperty(WellField::SampleId, std::string("S"), "Set sample name");

    // Three selected wells give three levels, each half the one before: 2000, 1000 and 500, named
    // STD1 to STD3.
    SerialDilutionParams params;
    params.topConcentration = 2000;
    params.dilutionFactor = 2;
    params.unit = "\u00B5g/mL";
    params.direction = DilutionDirection::Serpentine;
    params.wells = {95}; // ignored: the selection is used
    editor.applySerialDilution(params);
    editor.duplicateToNextColumns();
    // The role "empty" removes the assignment altogether, so A1 to A3 disappear from the map and
    // only their copies in A4 to A6 remain.
    editor.setSelectionRole("empty");

    EXPECT_EQ(undoLabels(),
              (std::vector<std::string>{"setup", "Blank \u00B7 3 wells", "Set concentration", "Set concentration",
                                        "Set concentration", "Exclude wells", "Include wells", "Set sample name",
                                        "Serial dilution \u00B7 3 levels", "Duplicate 3 wells to next columns",
                                        "Empty \u00B7 3 wells"}));
    // Duplicated to A4-A6, then A1-A3 emptied.
    EXPECT_EQ(layout().assignments.size(), 3u);
    // A6 is the copy of A3, the third level: 2000 / 2 / 2 = 500.
    EXPECT_EQ(layout().assignments.at(well("A6")).sampleId, "STD3");
    EXPECT_EQ(layout().assignments.at(well("A6")).concentration, 500);

    // Undo walks back one step at a time.
    workbook.undoLayout();
    // These two undos take back the emptying and the duplication, so A1 to A3 are filled again and
    // A4 to A6 are gone.
    workbook.undoLayout();
    EXPECT_EQ(layout().assignments.size(), 3u);
    EXPECT_EQ(layout().assignments.at(well("A1")).sampleId, "STD1");
    // Four more undos pass the dilution, the sample name, the inclusion and the exclusion. That
    // leaves the last concentration step, so A2 is a blank at 250 without a sample name.
    for (int i = 0; i < 4; ++i) {
        workbook.undoLayout();
    }
    EXPECT_EQ(layout().assignments.at(well("A2")), spec("blank", std::nullopt, 250));
    EXPECT_FALSE(layout().assignments.at(well("A2")).excluded);
}

TEST_F(LayoutEditorTest, ATypedValueIsOneStepUntilItsEditEnds)
{
    select({"A1", "A2"});
    // Each call stands for one more keystroke. They fold into a single step whose label follows
    // the latest value.
    for (const char* typed : {"S", "SP", "SPL6", "SPL6:4"}) {
        editor.editSelectionField(WellField::SampleId, std::string(typed));
    }
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set sample name to SPL6:4"});
    EXPECT_EQ(layout().assignments.at(well("A2")).sampleId, "SPL6:4");

    // Another field, another selection, an undo or the end of the edit each
    // start a new step.
    editor.editSelectionField(WellField::Concentration, 2.0);
    editor.editSelectionField(WellField::Concentration, 2.5);
    // The field is the same as before, but the changed selection alone is enough to start a new
    // step.
    select({"A1"});
    editor.editSelectionField(WellField::Concentration, 7.0);
    // Without this call the 8 would fold into the step of the 7, as neither the field nor the
    // selection changes.
    editor.endFieldEdit();
    editor.editSelectionField(WellField::Concentration, 8.0);
    EXPECT_EQ(undoLabels(), (std::vector<std::string>{"Set sample name to SPL6:4", "Set concentration to 2.5",
                                                      "Set concentration to 7", "Set concentration to 8"}));
    workbook.undoLayout();
    // After the undo the next value must not join the step of the 7. If it did, the undo below
    // would take both away and leave 2.5 in A1.
    editor.editSelectionField(WellField::Concentration, 9.0);
    workbook.undoLayout();
    EXPECT_EQ(layout().assignments.at(well("A1")).concentration, 7.0);

    // Undoing the folded step restores the layout before its first keystroke.
    workbook.undoLayout();
    workbook.undoLayout();
    // The 2.5 step began with 2.0; undoing it returns to no concentration at all, not to that
    // first value.
    EXPECT_EQ(layout().assignments.at(well("A2")).concentration, std::nullopt);
    workbook.undoLayout();
    EXPECT_TRUE(layout().assignments.empty());

    // The label depends on the value: an empty one reads as clearing the field, a number is
    // written without trailing zeros, and the excluded flag uses its own wording.
    EXPECT_EQ(fieldEditLabel(WellField::Group, std::monostate{}), "Clear group");
    EXPECT_EQ(fieldEditLabel(WellField::DilutionFactor, 0.1), "Set dilution to 0.1");
    EXPECT_EQ(fieldEditLabel(WellField::Excluded, true), "Exclude wells");
}

TEST_F(LayoutEditorTest, EmptySelectionOrNoPlateDoNothing)
{
    editor.setSelectionRole("standard");
    editor.setSelectionProperty(WellField::Group, std::string("g"));
    editor.duplicateToNextColumns();
    SerialDilutionParams bad; // would fail, but nothing is selected
    editor.applySerialDilution(bad);
    EXPECT_TRUE(workbook.state().undoStack.empty());

    // A selection made for another format names no wells of this plate.
    selection.setFormat(384);
    // A 96-well plate ends at index 95, so well 200 exists only in the 384-well format.
    selection.click(200);
    editor.setSelectionRole("standard");
    EXPECT_TRUE(workbook.state().undoStack.empty());

    // This store has no workbook, so there is no active plate. Each call must return quietly, even
    // the import of a valid layout line, and none may create a workbook.
    WorkbookStore none;
    LayoutEditor idle(none, selection);
    idle.setSelectionRole("standard");
    idle.replaceLayout({}, "x");
    EXPECT_EQ(idle.importLayoutCsv("A1,blank", "f.csv"), std::vector<std::string>{});
    EXPECT_FALSE(idle.exportLayoutCsv());
    EXPECT_TRUE(idle.validateActivePlate().empty());
    EXPECT_FALSE(none.state().workbook);
}

TEST_F(LayoutEditorTest, FailingParametersChangeNothing)
{
    select({"A1"});
    SerialDilutionParams params;
    // Zero is refused as well as negative values, since the top concentration must be positive.
    params.topConcentration = 0;
    params.dilutionFactor = 2;
    EXPECT_THROW_MSG(editor.applySerialDilution(params),
                     "computeSerialDilution: topConcentration must be a positive number.");
    EXPECT_THROW_MSG(editor.setSelectionProperty(WellField::Unit, std::string("ug/mL")),
                     "setSelectionProperty: unit \"ug/mL\" is not a concentration unit.");
    // Indexes are zero-based, so 96 is the first one off the plate.
    EXPECT_THROW_MSG(editor.replaceLayout({{96, spec("blank")}}, "x"),
                     "replaceLayout: well index 96 is not on a 96-well plate.");
    // All three calls failed before changing anything, so there is no step and no half-applied
    // layout.
    EXPECT_TRUE(workbook.state().undoStack.empty());
    EXPECT_TRUE(layout().assignments.empty());
}

TEST_F(LayoutEditorTest, DuplicatingWellsWithNoRoomStillAddsAStep)
{
    std::map<int, WellSpec> edge;
    // Fills columns 11 and 12 in all eight rows, which is 16 wells, with a sample name for each
    // row.
    for (char r = 'A'; r <= 'H'; ++r) {
        edge[well(std::string(1, r) + "11")] = spec("unknown", std::string(1, r));
        edge[well(std::string(1, r) + "12")] = spec("unknown", std::string(1, r));
    }
    setLayout(edge);
    // Columns count from 0 here, so 10 is column 11. The loop then adds column 12 by index: row r
    // gives r * 12 + 11, ending at 95 for H12.
    selection.selectCol(10);
    for (int r = 0; r < 8; ++r) {
        selection.click(r * 12 + 11, {false, true});
    }
    editor.duplicateToNextColumns();
    EXPECT_EQ(undoLabels().back(), "Duplicate 16 wells to next columns");
    // The copies would fall in columns 13 and 14, which do not exist, so the wells are unchanged
    // although the step was recorded.
    EXPECT_EQ(layout().assignments, edge);
}

TEST_F(LayoutEditorTest, TemplatesReplaceTheWholeLayout)
{
    setLayout({{well("H12"), spec("blank")}});
    editor.applyBuiltInTemplate(builtInTemplates()[0]);
    // Eight standards in three columns make 24 wells. H12 from the setup is not among them,
    // because a template replaces the layout and is not merged into it.
    EXPECT_EQ(layout().assignments.size(), 24u);
    EXPECT_EQ(layout().templateId, "bca-8-triplicate");
    EXPECT_EQ(undoLabels().back(), "Applied template \u00B7 BCA \u2014 8 standards in triplicate, columns 1\u20133");

    TemplateStore templates(nullptr);
    // Saving keeps only real roles; a layout of only empty entries saves an empty template.
    setLayout({{well("A1"), spec("empty")}});
    // The spaces around the name are trimmed before the template is saved.
    auto saved = editor.saveActiveLayoutAsTemplate(templates, " Nothing ");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Nothing");
    EXPECT_TRUE(saved->assignments.empty());
    // Puts wells and a template id into the layout first, so the empty user template has something
    // to clear.
    editor.applyBuiltInTemplate(builtInTemplates()[3]);
    editor.applyUserTemplate(*saved);
    EXPECT_TRUE(layout().assignments.empty());
    EXPECT_FALSE(layout().templateId);
    EXPECT_EQ(undoLabels().back(), "Applied template \u00B7 Nothing");

    // Only the format differs from the template applied above. A mismatch is refused with a
    // message, not fitted to the plate.
    LayoutTemplate wrong = *saved;
    wrong.format = 384;
    EXPECT_THROW_MSG(editor.applyUserTemplate(wrong), "Template \"Nothing\" is for 384-well plates, not 96-well.");
}

TEST_F(LayoutEditorTest, LayoutFileImportAndExport)
{
    editor.applyBuiltInTemplate(builtInTemplates()[1]);
    select({"A1"});
    // A dilution factor must survive the trip through the file, while the exclusion set next is
    // expected to be lost.
    editor.setSelectionProperty(WellField::DilutionFactor, 4.0);
    editor.setSelectionProperty(WellField::Excluded, true);
    const Layout before = layout();
    const std::string csv = *editor.exportLayoutCsv();

    // Replaces the layout with a different one, so the wells checked after the import can only
    // have come from the file.
    setLayout({{well("H12"), spec("blank")}});
    EXPECT_EQ(editor.importLayoutCsv(csv, "elisa-layout.csv"), std::vector<std::string>{});
    EXPECT_EQ(undoLabels().back(), "Imported layout \u00B7 elisa-layout.csv");
    ASSERT_EQ(layout().assignments.size(), before.assignments.size());
    EXPECT_FALSE(layout().templateId);
    for (const auto& [w, s] : before.assignments) {
        // The imported wells carry neither a group nor an exclusion, so both are removed from the
        // expected value. Everything else in the well must match exactly.
        WellSpec expected = s;
        expected.group.reset();
        expected.excluded = false;
        EXPECT_EQ(layout().assignments.at(w), expected);
    }

    // Nothing parsed: the layout and the history stay as they were.
    const size_t steps = workbook.state().undoStack.size();
    // A file with only a header is no error but has nothing to apply; a file whose only line is
    // wrong returns that error. Neither adds a step.
    EXPECT_EQ(editor.importLayoutCsv("well,role\n", "empty.csv"), std::vector<std::string>{});
    EXPECT_EQ(editor.importLayoutCsv("Z1,blank", "bad.csv"),
              std::vector<std::string>{"Line 1: \"Z1\" is not a well on a 96-well plate."});
    EXPECT_EQ(workbook.state().undoStack.size(), steps);

    // Errors on some lines still import the rest.
    EXPECT_EQ(editor.importLayoutCsv("A1,blank\nA2,what", "mixed.csv"),
              std::vector<std::string>{"Line 2: unknown role \"what\"."});
    // The line that could be read replaces the whole earlier layout, so A1, index 0, is the only
    // well left.
    EXPECT_EQ(layout().assignments, (std::map<int, WellSpec>{{0, spec("blank")}}));
}

TEST_F(LayoutEditorTest, ValidationOfTheActivePlate)
{
    // The test edits a copy of the workbook and loads it back to give the plate a read.
    Workbook wb = *workbook.state().workbook;
    Read read;
    read.id = "r1";
    read.values = std::vector<std::optional<double>>(96);
    // Only one of the 96 values is present. The layout is empty, so well 5 has a signal but no
    // role, and the wells without a value raise no issue.
    read.values[5] = 0.2;
    wb.plates[0].reads.push_back(read);
    workbook.loadWorkbook(wb);
    auto issues = editor.validateActivePlate();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].id, "unassigned-with-signal");
    EXPECT_EQ(issues[0].wells, std::vector<int>{5});
}

// Adds a brush and a painter to the fixture. The tests never call the painter: it acts when the
// selection store reports a drag. The brush is declared before the painter, which is constructed
// from it.
class BrushPaintingTest : public LayoutEditorTest {
protected:
    BrushPaintingTest()
        : painter(workbook, selection, brush)
    {
    }
    LayoutBrushStore brush;
    BrushPainter painter;
};

TEST_F(BrushPaintingTest, ButtonThenDragThenRelease)
{
    // The Standard button with three wells selected: set at once, and Standard is the brush.
    select({"A1", "A2", "A3"});
    // Choosing the brush paints nothing by itself; the wells already selected are set by the
    // editor call, so there is just one step.
    brush.setBrush("standard");
    editor.setSelectionRole("standard");
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Standard \u00B7 3 wells"});

    // Dragging previews without history; shrinking restores the wells that leave.
    selection.marqueeStart(well("B1"));
    // The drag spans the rectangle B1 to C2, four wells, which with A1 to A3 makes seven.
    selection.marqueeUpdate(well("C2"));
    EXPECT_EQ(layout().assignments.size(), 7u);
    EXPECT_EQ(workbook.state().undoStack.size(), 1u);
    // Shrinking to B1 and B2 leaves 3 + 2 = 5 wells: C1 and C2 had no assignment before the drag
    // and lose the previewed one.
    selection.marqueeUpdate(well("B2"));
    EXPECT_EQ(layout().assignments.size(), 5u);
    EXPECT_EQ(layout().assignments.count(well("C1")), 0u);
    // Releasing turns the preview into one step and clears the stroke base.
    selection.marqueeEnd();
    EXPECT_EQ(undoLabels(), (std::vector<std::string>{"Standard \u00B7 3 wells", "Standard painted"}));
    EXPECT_FALSE(workbook.state().strokeBase);

    // A drag over wells that already hold the brush role adds nothing.
    selection.marqueeStart(well("A1"));
    selection.marqueeEnd();
    EXPECT_EQ(workbook.state().undoStack.size(), 2u);
    EXPECT_FALSE(workbook.state().strokeBase);

    // Shift and Ctrl presses only select.
    selection.click(well("H12"), {false, true});
    selection.click(well("G11"), {true, false});
    EXPECT_EQ(layout().assignments.size(), 5u);

    // The brush put down mid-drag still ends the stroke it started.
    brush.setBrush("empty");
    selection.marqueeStart(well("A1"));
    // Setting the same brush a second time puts it down, here while a drag is under way.
    brush.setBrush("empty");
    selection.marqueeUpdate(well("A2"));
    selection.marqueeEnd();
    EXPECT_EQ(undoLabels().back(), "Empty painted");
    // The count drops from 5 to 4 and not to 3: the move to A2, made after the brush was put down,
    // empties no further well.
    EXPECT_EQ(layout().assignments.size(), 4u);

    // Clicking Standard again turns the brush off; later drags only select.
    brush.setBrush("standard");
    brush.setBrush("standard");
    EXPECT_FALSE(brush.state().brush);
    selection.marqueeStart(well("H1"));
    selection.marqueeEnd();
    // With a brush still active, the drag on H1 would have added a fifth well and a fourth step.
    EXPECT_EQ(layout().assignments.size(), 4u);
    EXPECT_EQ(workbook.state().undoStack.size(), 3u);
}

} // namespace
} // namespace kestrine
