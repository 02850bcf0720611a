// The Analyze view and its results drawer over the real workbook side:
// demos, settings chosen by their names, the alert, the verdict, the
// unknowns with their arithmetic and Copy TSV.

#include "UiTestSupport.h"

#include "analysis/UnknownsTsv.h"
#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "util/NumberText.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"
#include "ui/frame/Rail.h"
#include "ui/platemap/PlateMap.h"
#include "ui/theme/Theme.h"
#include "ui/views/analyze/AnalyzeView.h"
#include "ui/views/results/CheckLine.h"
#include "ui/views/results/ResultsPanel.h"
#include "ui/views/results/UnfoldButton.h"
#include "ui/views/results/UnknownsTable.h"
#include "ui/views/results/UnknownsTableModel.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <functional>
#include <tuple>

namespace kestrine::ui::test {
namespace {

// Shows the Analyse page in a window with no plate open. A test opens a workbook, works the
// controls by their accessible names, then compares what the drawer, inspector and view show with
// what the stores hold.
struct AnalyzeApp : ::testing::Test, SessionWindow {
    // Built anew for each test. Tests that need other readings or layouts change a copy and open
    // that.
    DemoWorkbooks demos = buildDemoWorkbooks();

    void SetUp() override { showWindow(QStringLiteral("#/analyze"), {1360, 900}); }

    QWidget* drawer() const { return window->frame()->drawer(); }
    QWidget* inspector() const { return window->frame()->inspector(); }
    // Looked up on every call rather than kept, so no pointer outlives a rebuilt page. The result
    // is null when the window has no such panel, and table() dereferences it unchecked.
    ResultsPanel* panel() const { return window->findChild<ResultsPanel*>(); }
    AnalyzeView* view() const { return window->findChild<AnalyzeView*>(); }
    UnknownsTableModel* table() const { return panel()->table()->model(); }

    /// Opens the select named `name` and clicks the option labelled `label`.
    void choose(const QString& name, const QString& label)
    {
        // The assertions here return from choose() alone: after a failed lookup the calling test
        // runs on, and its own expectations then fail as well.
        Select* select = findNamed<Select>(inspector(), name);
        ASSERT_NE(select, nullptr);
        select->openList();
        // The list has to be shown and laid out before a mouse click can land on one of its rows.
        QApplication::processEvents();
        QWidget* option = findNamed(select->list(), label);
        ASSERT_NE(option, nullptr) << label.toStdString();
        QTest::mouseClick(option, Qt::LeftButton);
        QApplication::processEvents();
    }
    void clickNamed(const QString& name)
    {
        auto* button = findNamed<QAbstractButton>(window.get(), name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    QString finalCell(int unknown) const
    {
        // Goes through rowOf because unfolded arithmetic takes up rows of its own: with unknown 0
        // unfolded, row 1 is its trace and unknown 1 sits in row 2.
        return table()->index(table()->rowOf(unknown), UnknownsTableModel::Final).data().toString();
    }
    // Needs an open plate whose analysis succeeded, since both the outcome and its result are
    // dereferenced unchecked. Call it again after each change instead of keeping the reference.
    const QuantResult& result() { return *analysis.state().outcome->result; }
    /// The drawer's check lines in sight, top to bottom.
    std::vector<CheckText*> checkLines() const
    {
        std::vector<CheckText*> lines;
        for (CheckText* line : drawer()->findChildren<CheckText*>()) {
            // Visibility is asked relative to the drawer, so a line counts unless it, or a parent
            // between it and the drawer, is hidden.
            if (line->isVisibleTo(drawer())) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

/// A demo with one more unknown whose signal lies below the lowest standard.
Workbook withLowUnknown(Workbook workbook)
{
    // The workbook came in by value, so the caller's demo is left alone.
    Plate& plate = workbook.plates.at(0);
    // Wells count from 0 along the rows of twelve: row H is the eighth, so H12 is 7 * 12 + 11 =
    // 95.
    const int well = 95; // H12
    plate.reads.at(0).values.at(well) = 0.045;
    WellSpec spec;
    spec.role = "unknown";
    spec.sampleId = "Low";
    plate.layout.assignments[well] = spec;
    return workbook;
}

TEST_F(AnalyzeApp, EveryRegionSaysThatNoPlateIsOpen)
{
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("No plate open. Import and lay out a plate first.")));
    EXPECT_TRUE(showsText(inspector(), QStringLiteral("Import a plate to analyse it.")));
    EXPECT_TRUE(
        showsText(window.get(), QStringLiteral("No plate open. Import and lay out a plate, then analyse it here.")));
}

TEST_F(AnalyzeApp, BothDemosShowTheirVerdictCurveAndUnknownsAndCopyTheirTsv)
{
    // `checks` is the number of check lines in sight. An empty `firstCheck` leaves the wording of
    // the first line uncompared, as for the ELISA demo.
    struct Case {
        const Workbook* demo;
        QString headline, heading, chartName, firstCheck;
        int checks;
    };
    const Case cases[] = {
        {&demos.bca, QStringLiteral("This run is usable."),
         QStringLiteral("Unknowns \u2014 Linear fit, R\u00B2 1.0000"),
         QStringLiteral("Standard curve, linear model, R\u00B2 1.0000"),
         QStringLiteral("Calibration fit (R\u00B2): 1.0000 (\u2265 0.98)"), 6},
        {&demos.elisa, QStringLiteral("Usable with caveats."),
         QStringLiteral("Unknowns \u2014 4-parameter logistic fit, R\u00B2 0.9877"),
         QStringLiteral("Standard curve, fourPL model, R\u00B2 0.9877"), QString(), 5},
    };
    // Both demos open in the same window, so the second also has to replace everything the first
    // one showed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo->name);
        open(*c.demo);
        EXPECT_TRUE(showsText(drawer(), c.headline));
        EXPECT_TRUE(showsText(drawer(), c.heading));
        EXPECT_NE(findNamed<CalibrationChart>(window.get(), c.chartName), nullptr);
        const std::vector<CheckText*> lines = checkLines();
        EXPECT_EQ(int(lines.size()), c.checks);
        if (!c.firstCheck.isEmpty()) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front()->accessibleName(), c.firstCheck);
        }

        // A known text goes in first, so that a button that copies nothing can't pass on what an
        // earlier round left in the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        clickNamed(QStringLiteral("Copy TSV"));
        // This ties the button to unknownsTsv for the result on show. It says nothing about the
        // format itself, which the literal texts further down pin.
        const std::string expected = unknownsTsv(result());
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
    }
    // The TSV of both demos, byte for byte.
    open(demos.bca);
    // The columns can be checked against each other. For Serum 1 the CV is 0.00493 / 0.4095 = 1.20
    // %, and 426.3 before dilution times 10 gives the final 4263. The text has no newline after
    // its last row.
    EXPECT_EQ(unknownsTsv(result()),
              "sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag\tci95_lower\tci95_upper\t"
              "concentration_before_dilution\n"
              "Serum 1\tB5 B6 B7\t0.4095\t0.00493\t1.20\t10\t4263\t\u00B5g/mL\tinRange\t4228\t4299\t426.3\n"
              "Serum 2\tC5 C6 C7\t0.7910\t0.0100\t1.27\t10\t8777\t\u00B5g/mL\tinRange\t8742\t8812\t877.7\n"
              "Serum 3\tD5 D6 D7\t0.1729\t0.00169\t0.98\t10\t1465\t\u00B5g/mL\tinRange\t1427\t1502\t146.5");
    open(demos.elisa);
    // A confidence limit outside the standards' range is written as "< LLOQ" or "> ULOQ" in place
    // of a number. With a dilution of 1, the last column repeats the final concentration.
    EXPECT_EQ(unknownsTsv(result()),
              "sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag\tci95_lower\tci95_upper\t"
              "concentration_before_dilution\n"
              "Sample 1\tA4 A5\t1.419\t0.00954\t0.67\t1\t150.2\tng/mL\tinRange\t90.76\t244.7\t150.2\n"
              "Sample 2\tB4 B5\t0.4114\t0.0118\t2.86\t1\t34.41\tng/mL\tinRange\t< LLOQ\t73.90\t34.41\n"
              "Sample 3\tC4 C5\t2.614\t0.00288\t0.11\t1\t619.2\tng/mL\tinRange\t342.5\t> ULOQ\t619.2");
    // The ELISA check that warns carries its remedy after a dash.
    bool remedyShown = false;
    // The flag stays false when no line warns, so the expectation below also requires a warning to
    // be there.
    for (CheckText* line : checkLines()) {
        if (line->accessibleDescription() == QStringLiteral("warn")) {
            remedyShown = line->accessibleName().contains(QStringLiteral(" \u2014 "));
        }
    }
    EXPECT_TRUE(remedyShown);
}

TEST_F(AnalyzeApp, EachUnknownShowsItsIntervalAndTheSummaryItsPrecisionProfile)
{
    open(demos.elisa);
    // The last column of the unknowns table, a table cell for a screen reader.
    QTableView* grid = findNamed<QTableView>(drawer(), QStringLiteral("Unknown samples"));
    ASSERT_NE(grid, nullptr);
    // Taken from the model's column count, and the header is then checked, so a column added after
    // the interval shows up here first.
    const int last = grid->model()->columnCount() - 1;
    EXPECT_EQ(grid->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("95 % CI"));
    QStringList intervals;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        intervals << grid->model()->index(row, last).data(Qt::AccessibleTextRole).toString();
    }
    // The same limits as in the TSV, to three significant digits: 90.76 and 244.7 become 90.8 and
    // 245. The unit follows the upper limit, or the lower one when the upper is "> ULOQ".
    EXPECT_EQ(intervals, (QStringList{QStringLiteral("90.8\u2013245 ng/mL"), QStringLiteral("< LLOQ\u201373.9 ng/mL"),
                                      QStringLiteral("342 ng/mL\u2013> ULOQ")}));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    // Asks for the cell the way a screen reader does, through the table interface, so the text
    // must get beyond the model's role to the cell's accessible name.
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, last);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("90.8\u2013245 ng/mL"));

    // The fit summary ends with the range where the %CV stays at or under 20 %.
    EXPECT_TRUE(showsText(view(), QStringLiteral("Precision profile")));
    // The range depends on the number of replicates, which is why the line names the two that each
    // ELISA sample has.
    EXPECT_TRUE(showsText(view(), QStringLiteral("100\u2013316 ng/mL (%CV \u2264 20 %, 2 replicates)")));
}

TEST_F(AnalyzeApp, SettingsAreFoundByTheirNamesAndWriteTheChangedFieldOnly)
{
    open(demos.bca);
    for (const char* name : {"Signal read", "Reference read", "Curve model", "Weighting", "Display unit"}) {
        EXPECT_TRUE(hasNamed<Select>(inspector(), QString::fromUtf8(name))) << name;
    }
    EXPECT_TRUE(hasNamed<Checkbox>(inspector(), QStringLiteral("Allow extrapolation beyond the standard range")));

    choose(QStringLiteral("Curve model"), QStringLiteral("Quadratic"));
    // The choice has to arrive in three places: the settings store, the drawer's heading after a
    // new analysis, and the configuration recorded with the workbook's analysis.
    EXPECT_EQ(quantConfig.config().modelId, "quadratic");
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("Unknowns \u2014 Quadratic fit, R\u00B2 1.0000")));
    const Analysis& recorded = workbooks.state().workbook->analyses.at(0);
    EXPECT_EQ(recorded.config.modelId, "quadratic");

    // An analysis error: the alert with the advice, and the drawer's only text.
    choose(QStringLiteral("Display unit"), QStringLiteral("nM"));
    // For this demo, whose standards are in µg/mL, the unit nM ends the analysis in an error. The
    // text is copied out here because the alert and the drawer are both compared with it.
    const QString error = QString::fromStdString(analysis.state().outcome->error);
    ASSERT_FALSE(error.isEmpty());
    EXPECT_TRUE(view()->alert()->isVisible());
    EXPECT_EQ(view()->alert()->title(), QStringLiteral("Not enough to fit a curve yet"));
    // The alert shows the error with advice added, while the drawer shows the bare error.
    EXPECT_EQ(view()->alert()->message(), notEnoughToFitText(error));
    EXPECT_TRUE(showsText(drawer(), error));
    EXPECT_FALSE(hasNamed(drawer(), QStringLiteral("Copy TSV")));
    // The settings stay usable to recover.
    choose(QStringLiteral("Display unit"), QStringLiteral("Same as standards"));
    // Following the standards is stored as no unit at all, not as the name of their unit, so the
    // setting keeps its meaning for standards in another unit.
    EXPECT_EQ(quantConfig.config().displayUnit, std::nullopt);
    EXPECT_FALSE(view()->alert()->isVisible());
    EXPECT_TRUE(view()->chart()->isVisible());
}

TEST_F(AnalyzeApp, ASelectsOptionsAreItsChildrenOnTheBusAndPressPicksThem)
{
    open(demos.elisa);
    Select* model = findNamed<Select>(inspector(), QStringLiteral("Curve model"));
    ASSERT_NE(model, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(model);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Curve model"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("4-parameter logistic"));
    // The options are children even while the list is closed, so assistive tools can reach them
    // without opening it first.
    ASSERT_EQ(face->childCount(), static_cast<int>(model->options().size()));
    // A field's hint follows the choice, which is read first.
    Select* reference = findNamed<Select>(inspector(), QStringLiteral("Reference read"));
    ASSERT_NE(reference, nullptr);
    // The description joins the current choice and the field's hint with a full stop: "None" comes
    // first, then the example.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(reference)->text(QAccessible::Description),
              QStringLiteral("None. e.g. 570 nm subtracted from 450 nm"));

    // Each option by its label; the chosen one selected; hidden while closed.
    const auto option = [&](const QString& label) -> QAccessibleInterface* {
        // Matches on the accessible name. No match gives null, which the assertions after the two
        // lookups catch before anything is dereferenced.
        for (int i = 0; i < face->childCount(); ++i) {
            if (face->child(i)->text(QAccessible::Name) == label) {
                return face->child(i);
            }
        }
        return nullptr;
    };
    QAccessibleInterface* fourPL = option(QStringLiteral("4-parameter logistic"));
    QAccessibleInterface* linear = option(QStringLiteral("Linear"));
    ASSERT_NE(fourPL, nullptr);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->role(), QAccessible::ListItem);
    EXPECT_EQ(linear->parent(), face);
    // Index and child must lead back to the very same interface object. `linear` and `fourPL` are
    // kept and queried again after the list has opened and closed, so they have to stay valid
    // throughout.
    EXPECT_EQ(face->child(face->indexOfChild(linear)), linear);
    EXPECT_TRUE(fourPL->state().selected);
    EXPECT_FALSE(linear->state().selected);
    EXPECT_TRUE(linear->state().invisible);

    // Open, the options are where their rows are.
    face->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QApplication::processEvents();
    ASSERT_TRUE(model->list()->isVisible());
    EXPECT_TRUE(face->state().expanded);
    EXPECT_FALSE(linear->state().invisible);
    QWidget* row = findNamed(model->list(), QStringLiteral("Linear"));
    ASSERT_NE(row, nullptr);
    // Accessible rectangles are in screen coordinates, so the row's top left corner is mapped to
    // the screen before the two are compared.
    EXPECT_EQ(linear->rect(), QRect(row->mapToGlobal(QPoint(0, 0)), row->size()));

    // Press picks the option: the setting is written and the list closes.
    ASSERT_TRUE(linear->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    linear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(quantConfig.config().modelId, "linear");
    EXPECT_FALSE(model->list()->isVisible());
    // Read from the interfaces fetched before the press, so the selected state must be worked out
    // when asked, not stored when the interface was made.
    EXPECT_TRUE(linear->state().selected);
    EXPECT_FALSE(fourPL->state().selected);
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Linear"));
    // R² falls from the 0.9877 of the 4PL fit to 0.8122, which shows that the press led to a new
    // analysis and not just to a new label.
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("Unknowns \u2014 Linear fit, R\u00B2 0.8122")));

    // Picked while closed, too.
    fourPL->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    // The list was closed again by the first press, so this pick went through without any popup on
    // screen.
    EXPECT_EQ(quantConfig.config().modelId, "fourPL");
}

// The window repaints only what a change dirtied (opaque panels, containers
// that keep their pixels when they grow or shrink, a chart that stamps its
// points): whatever it skips must already be right, so after each change
// the window as painted piecemeal is pixel for pixel the window painted
// whole. Each step changes how many fit parameters, checks and warnings
// there are, so rows come and go and everything below them moves.
TEST_F(AnalyzeApp, PiecemealRepaintsMatchAWholeRepaint)
{
    window->resize(1600, 900); // the signal and the curve side by side, the chart in sight
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    open(demos.elisa);
    // grabWindow reads the pixels already on screen. QWidget::grab would make the widgets paint
    // afresh, and both images would then be whole repaints with nothing to tell apart.
    const auto shown = [this] { return window->screen()->grabWindow(window->winId()).toImage(); };
    const struct {
        const char* model;
        bool dark;
    } steps[] = {{"linear", false}, {"fivePL", false}, {"quadratic", true}, {"fourPL", true}, {"linear", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.model);
        // The theme is set only where it differs: "quadratic" changes theme and model together,
        // while "fivePL", "fourPL" and the last "linear" change the model alone and so leave more
        // of the window unpainted.
        if (Theme::instance().isDark() != step.dark) {
            Theme::instance().setMode(step.dark ? ThemeMode::Dark : ThemeMode::Light);
        }
        QuantConfigPatch patch;
        patch.modelId = std::string(step.model);
        quantConfig.setConfig(patch);
        QApplication::processEvents(); // laid out and painted where dirty
        // The second pass picks up layout and paint work that was posted while the first one ran.
        QApplication::processEvents();
        const QImage piecemeal = shown();
        // repaint() paints at once, without waiting for the event loop. It must come after the
        // piecemeal image is taken, as it would paint over whatever had been missed.
        window->repaint();
        const QImage whole = shown();
        // Two null images compare equal, so a failed grab would otherwise pass as a match.
        ASSERT_FALSE(whole.isNull());
        EXPECT_TRUE(piecemeal == whole);
    }
    // The theme is one instance shared by the whole process, so it is put back for the tests that
    // run after this one.
    Theme::instance().setMode(ThemeMode::Light);
}

TEST_F(AnalyzeApp, ExtrapolationTurnsAWithheldValueIntoAnItalicDaggeredOne)
{
    open(withLowUnknown(demos.bca));
    // The added sample is expected as the last unknown. The assertion on its ID stops the test if
    // the order is ever different.
    const int low = table()->unknownCount() - 1;
    ASSERT_EQ(table()->sampleId(low), QStringLiteral("Low"));
    // Below the lowest standard and without extrapolation, the cell names the limit and gives no
    // number.
    EXPECT_EQ(finalCell(low), QStringLiteral("< LLOQ"));
    EXPECT_FALSE(
        table()->index(table()->rowOf(low), UnknownsTableModel::Final).data(UnknownsTableModel::ItalicRole).toBool());

    auto* box = findNamed<Checkbox>(inspector(), QStringLiteral("Allow extrapolation beyond the standard range"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(quantConfig.config().extrapolationAllowed);
    // The index is fetched again, because the one used before the click belongs to the table as it
    // was before the new analysis.
    const QModelIndex cell = table()->index(table()->rowOf(low), UnknownsTableModel::Final);
    // Only the unit and the dagger are pinned, so the extrapolated number itself may change
    // without failing here.
    EXPECT_TRUE(cell.data().toString().endsWith(QStringLiteral(" \u00B5g/mL \u2020")));
    EXPECT_TRUE(cell.data(UnknownsTableModel::ItalicRole).toBool());
    EXPECT_TRUE(cell.data(Qt::FontRole).value<QFont>().italic());
    // In-range values stay upright.
    EXPECT_FALSE(
        table()->index(table()->rowOf(0), UnknownsTableModel::Final).data(Qt::FontRole).value<QFont>().italic());
}

TEST_F(AnalyzeApp, UnfoldButtonsShowAndHideEachSamplesArithmetic)
{
    open(demos.bca);
    clickNamed(QStringLiteral("Show the arithmetic for Serum 1"));
    clickNamed(QStringLiteral("Show the arithmetic for Serum 3"));
    EXPECT_TRUE(hasNamed(drawer(), QStringLiteral("Hide the arithmetic for Serum 1")));
    // Serum 1 is unknown 0 in row 0, so its arithmetic is row 1, a single text that spans all the
    // columns.
    EXPECT_TRUE(table()->isTraceRow(1));
    const QString trace = table()->index(1, 0).data().toString();
    EXPECT_TRUE(trace.startsWith(QStringLiteral("1. Mean the replicates\n")));
    EXPECT_TRUE(trace.contains(QStringLiteral("4. Apply the dilution factor")));
    EXPECT_EQ(panel()->table()->view()->columnSpan(1, 0), int(UnknownsTableModel::ColumnCount));

    clickNamed(QStringLiteral("Hide the arithmetic for Serum 1"));
    // isUnfolded takes the number of the unknown, not a row. Folding Serum 1 moves Serum 3 from
    // row 3 up to row 2, yet it is unknown 2 both before and after, and must stay unfolded.
    EXPECT_TRUE(table()->isUnfolded(2));
    EXPECT_FALSE(table()->isUnfolded(0));
    EXPECT_TRUE(hasNamed(drawer(), QStringLiteral("Show the arithmetic for Serum 1")));
    EXPECT_TRUE(hasNamed(drawer(), QStringLiteral("Hide the arithmetic for Serum 3")));

    // The button is on the accessibility bus and says whether its row is unfolded.
    auto* button = findNamed<UnfoldButton>(drawer(), QStringLiteral("Hide the arithmetic for Serum 3"));
    ASSERT_NE(button, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_TRUE(face->state().expanded);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Hide the arithmetic for Serum 3"));
    // Pressing through the accessible interface has to fold the row just as a mouse click does.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_FALSE(table()->isUnfolded(2));

    // A display unit other than the standards' adds a last "Convert units" step.
    clickNamed(QStringLiteral("Show the arithmetic for Serum 2"));
    // A settings change keeps the rows (and the unfolded one): only the
    // changed cells are announced.
    QSignalSpy resets(table(), &QAbstractItemModel::modelReset);
    // Both spies are made after Serum 2 is unfolded, so the signals from that click aren't counted
    // with those of the settings change.
    QSignalSpy changes(table(), &QAbstractItemModel::dataChanged);
    choose(QStringLiteral("Display unit"), QStringLiteral("mg/mL"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(table()->isUnfolded(1));
    // The trace is the row right after its unknown's own, wherever rows unfolded above have moved
    // it.
    const QString converted = table()->index(table()->rowOf(1) + 1, 0).data().toString();
    EXPECT_TRUE(converted.contains(QStringLiteral("5. Convert units\n"))) << converted.toStdString();
    const QString afterConversion = converted.section(QStringLiteral("5. Convert units\n"), 1);
    // Sections count from 0, so this is the third line after the step's heading, the one that must
    // end in the new unit.
    EXPECT_TRUE(afterConversion.section(QLatin1Char('\n'), 2, 2).endsWith(QStringLiteral(" mg/mL")))
        << afterConversion.toStdString();
}

TEST_F(AnalyzeApp, ReferenceReadNoneIsStoredAsNull)
{
    Workbook workbook = demos.elisa;
    Plate& plate = workbook.plates.at(0);
    Read reference = plate.reads.at(0);
    reference.id = "ref-570";
    reference.label = "570 nm";
    for (auto& value : reference.values) {
        // The reference reads 0.01 in every well that has a value. Wells without one stay empty
        // instead of gaining a reading.
        value = value ? std::optional<double>(0.01) : std::nullopt;
    }
    plate.reads.push_back(reference);
    open(workbook);
    choose(QStringLiteral("Reference read"), QStringLiteral("570 nm"));
    EXPECT_EQ(quantConfig.config().referenceReadId, "ref-570");
    EXPECT_EQ(workbooks.state().workbook->analyses.at(0).readIds.back(), "ref-570");
    // The heat map shows the primary read minus the reference.
    EXPECT_NEAR(*view()->heatMap()->valueOf(0), *plate.reads.at(0).values.at(0) - 0.01, 1e-12);

    choose(QStringLiteral("Reference read"), QStringLiteral("None"));
    EXPECT_EQ(quantConfig.config().referenceReadId, std::nullopt);
    const std::vector<std::string>& readIds = workbooks.state().workbook->analyses.at(0).readIds;
    // Clearing the reference must also take its read out of the recorded analysis, not just out of
    // the settings.
    EXPECT_EQ(std::count(readIds.begin(), readIds.end(), "ref-570"), 0);
    // Compared exactly this time: with no reference nothing is subtracted, so the reading must
    // come through unchanged.
    EXPECT_EQ(*view()->heatMap()->valueOf(0), *plate.reads.at(0).values.at(0));
}

TEST_F(AnalyzeApp, StandardsWithoutUnknownsTooFewLevelsAndAFlatCurve)
{
    // Standards but no unknowns: the verdict, the heading without Copy TSV.
    Workbook noUnknowns = demos.bca;
    Layout& layout = noUnknowns.plates.at(0).layout;
    // The layout loses the unknowns while their readings stay in the plate, so those wells simply
    // become unassigned.
    std::erase_if(layout.assignments, [](const auto& entry) { return entry.second.role == "unknown"; });
    open(noUnknowns);
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("No unknown samples in the layout yet.")));
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("Unknowns \u2014 Linear fit, R\u00B2 1.0000")));
    EXPECT_FALSE(hasNamed(drawer(), QStringLiteral("Copy TSV")));

    // Two standard levels under the linear model.
    Workbook twoLevels = noUnknowns;
    // Keeps the standards STD1 and STD2 and drops the others. sampleId is optional, so a standard
    // without an ID differs from both names and goes too.
    std::erase_if(twoLevels.plates.at(0).layout.assignments, [](const auto& entry) {
        const auto& spec = entry.second;
        return spec.role == "standard" && spec.sampleId != std::optional<std::string>("STD1")
               && spec.sampleId != std::optional<std::string>("STD2");
    });
    open(twoLevels);
    // The alert runs on from the error to the advice, whereas the drawer is expected to show just
    // the first sentence.
    EXPECT_EQ(view()->alert()->message(),
              QStringLiteral("Need at least 3 standard levels for the Linear model (have 2). You need standards with "
                             "concentrations and at least as many levels as the model has parameters."));
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("Need at least 3 standard levels for the Linear model (have 2).")));

    // Identical signals under the 4PL: the fit does not converge.
    Workbook flat = demos.elisa;
    Plate& plate = flat.plates.at(0);
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (spec.role == "standard") {
            plate.reads.at(0).values.at(static_cast<std::size_t>(well)) = 1.0;
        }
    }
    open(flat);
    EXPECT_TRUE(showsText(view(), QStringLiteral("4-parameter logistic (did not converge)")));
    // value(0) gives a null pointer for an empty list, so a missing callout fails the next
    // assertion instead of reading past the end.
    auto* warnings = drawer()->findChildren<Callout*>().value(0);
    ASSERT_NE(warnings, nullptr);
    EXPECT_TRUE(warnings->message().contains(QStringLiteral("The fit did not converge: ")));
    // A fit that did not converge still leaves the chart with data to draw, unlike an analysis
    // error, which leaves only the message.
    EXPECT_TRUE(view()->chart()->data().has_value());
}

TEST_F(AnalyzeApp, AReadingThatOverflowsIsTheAnalysisErrorAndEveryViewStillOpens)
{
    // 1.7e308 in a standard well and 1e200 in an unknown: their squares overflow.
    for (const auto& [well, value, label] : {std::tuple{12, 1.7e308, "B1"}, std::tuple{16, 1e200, "B5"}}) {
        SCOPED_TRACE(label);
        Workbook workbook = demos.bca;
        // 1e200 squared would be 1e400, past a double's limit of about 1.8e308, while the square
        // of the largest accepted signal, 1e150, is 1e300 and still fits. Each round poisons a
        // fresh copy, so one bad well is tested at a time.
        workbook.plates[0].reads[0].values[well] = value;
        open(workbook);
        for (ViewId view : kRailViews) {
            window->frame()->rail()->button(view)->click();
            QApplication::processEvents();
            // An exception on a page would show as the error screen, so each page is checked right
            // after it opens, and the name of the view goes into the message.
            EXPECT_EQ(window->errorScreen(), nullptr) << viewIdText(view);
            EXPECT_EQ(window->frame()->currentView(), view);
        }
        // The tour may end on another page. The callout is looked for among visible ones, so the
        // Analyse page has to be back in front.
        window->frame()->rail()->button(ViewId::Analyze)->click();
        QApplication::processEvents();
        const QString sentence = QStringLiteral("The signal of well %1 (%2) is too large to analyse without overflow; "
                                                "the largest the analysis takes is 1e+150.")
                                     .arg(QString::fromUtf8(label), QString::fromStdString(plainNumber(value)));
        const QList<Callout*> callouts = window->findChildren<Callout*>();
        // Callouts across the whole window are searched, hidden ones included, so visibility is
        // checked along with the text.
        EXPECT_TRUE(std::any_of(callouts.begin(), callouts.end(), [&](const Callout* callout) {
            return callout->isVisible() && callout->message().contains(sentence);
        })) << sentence.toStdString();
    }
}

TEST_F(AnalyzeApp, ExtremeValuesOutsideTheAnalysisNeverReachAFormatter)
{
    // `poison` alters a copy of the BCA demo before it opens. `reference` says that the added read
    // must also be chosen as the reference afterwards.
    struct Case {
        const char* name;
        std::function<void(Workbook&)> poison;
        bool reference;
    } cases[] = {
        {"opposite extremes in two blanks",
         [](Workbook& w) {
             // Each reading is finite, but the distance between the two is 3.4e308, beyond a
             // double, so a spread or range taken over them becomes infinite.
             w.plates[0].reads[0].values[0] = 1.7e308;
             w.plates[0].reads[0].values[1] = -1.7e308;
         },
         false},
        {"opposite extremes in unassigned wells",
         [](Workbook& w) {
             // Wells 94 and 95 are H11 and H12. No sample there takes part in the fit, but the
             // plate pages still have these readings to show.
             w.plates[0].reads[0].values[94] = 1.7e308;
             w.plates[0].reads[0].values[95] = -1.7e308;
         },
         false},
        {"a reference that overflows the subtraction",
         [](Workbook& w) {
             // Copied before well 95 is changed below, then given 0.01 throughout, so that the
             // subtraction is harmless in every well but that one.
             Read reference = w.plates[0].reads[0];
             reference.id = "reference";
             reference.label = "A750";
             reference.values.assign(reference.values.size(), 0.01);
             reference.values[95] = -1.7e308;
             // Signal minus reference is 1.7e308 + 1.7e308 here, which overflows although both
             // readings are finite.
             w.plates[0].reads[0].values[95] = 1.7e308;
             w.plates[0].reads.push_back(reference);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook workbook = demos.bca;
        c.poison(workbook);
        open(workbook);
        // The reference is chosen after opening, when the workbook holding that read is the active
        // one.
        if (c.reference) {
            QuantConfigPatch patch;
            patch.referenceReadId = std::optional<std::string>("reference");
            quantConfig.setConfig(patch);
            QApplication::processEvents();
        }
        for (ViewId view : kRailViews) {
            window->frame()->rail()->button(view)->click();
            QApplication::processEvents();
            // The test asks only that every page opens without the error screen. How a page words
            // such values is left open.
            EXPECT_EQ(window->errorScreen(), nullptr) << viewIdText(view);
        }
    }
}

} // namespace
} // namespace kestrine::ui::test
