// The results as a daily tool: the drawer on Layout shows the open plate's
// analysis, Import has no drawer, the fit summary names its weighting and
// units, the status line names a plate once, and the arithmetic of an
// unknown is drawn whole at any width.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"
#include "ui/frame/Rail.h"
#include "ui/frame/TopBar.h"
#include "ui/controls/IconButton.h"
#include "ui/theme/Theme.h"
#include "ui/views/report/ReportPage.h"
#include "ui/views/report/ReportView.h"
#include "ui/views/results/ResultsPanel.h"
#include "ui/views/results/TraceDrawing.h"
#include "ui/views/results/UnfoldButton.h"
#include "ui/views/results/UnknownsTable.h"
#include "ui/views/results/UnknownsTableModel.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QTest>

namespace kestrine::ui::test {
namespace {

// Each test gets a fresh fixture with its own session, stores and demos, but no window: it stays
// null until start() builds it, so go(), drawer() and summaryValue() must come after start().
struct ResultsApp : ::testing::Test, SessionWindow {
    DemoWorkbooks demos = buildDemoWorkbooks();

    void start(const QString& fragment) { showWindow(fragment, {1280, 800}); }
    // Clicks the rail button with this accessible name, then runs the event loop so that checks
    // see the new view. The ASSERT leaves only go() itself, so after a missing button the calling
    // test records a failure and runs on.
    void go(const char* railButton)
    {
        auto* button = findNamed<IconButton>(window->frame()->rail(), QString::fromUtf8(railButton));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    QWidget* drawer() const { return window->frame()->drawer(); }
    /// The value beside the fit summary's label `label`.
    QString summaryValue(const QString& label) const
    {
        QWidget* summary = findNamed(window.get(), QStringLiteral("Fit summary"));
        if (!summary) {
            return {};
        }
        const QList<QLabel*> labels = summary->findChildren<QLabel*>();
        // A label and its value are neighbours in child order, so the value for the label at i is
        // at i + 1. The bound stops one short of the end because a last label has no neighbour to
        // read.
        for (int i = 0; i + 1 < labels.size(); ++i) {
            if (labels[i]->isVisible() && labels[i]->text() == label) {
                return labels[i + 1]->text();
            }
        }
        // An unknown or hidden label gives an empty string, which fails the caller's comparison
        // with the text it expects.
        return {};
    }
};

TEST_F(ResultsApp, TheDrawerOnLayoutShowsThePlatesAnalysisAndImportHasNone)
{
    start(QStringLiteral("#/layout"));
    // The workbook opens while the window is already on Layout, so the drawer has to fill itself
    // from the change, without a visit to Analyse.
    open(demos.bca);
    EXPECT_TRUE(drawer()->isVisible());
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("This run is usable.")));
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("Unknowns \u2014 Linear fit, R\u00B2 1.0000")));
    for (QLabel* label : drawer()->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->isVisible() && label->text().startsWith(QStringLiteral("No analysis yet")));
    }
    EXPECT_TRUE(hasNamed(drawer(), QStringLiteral("Copy TSV")));

    go("Import");
    EXPECT_FALSE(drawer()->isVisible());
    EXPECT_TRUE(window->frame()->inspector()->isVisible());
    // The main region takes the drawer's height.
    EXPECT_EQ(window->frame()->mainRect().bottom() + 1, window->frame()->height());

    go("Analyse");
    EXPECT_TRUE(drawer()->isVisible());
    EXPECT_TRUE(showsText(drawer(), QStringLiteral("This run is usable.")));
}

TEST_F(ResultsApp, TheFitSummaryNamesWeightingsByTheirLabelsAndLimitsWithTheirUnit)
{
    start(QStringLiteral("#/analyze"));
    open(demos.bca);
    EXPECT_EQ(summaryValue(QStringLiteral("Weighting")), QStringLiteral("None"));
    EXPECT_EQ(summaryValue(QStringLiteral("LOD / LOQ (blanks)")), QStringLiteral("0.0427 / 0.0464 (signal)"));

    // Chosen by name and keyboard-free of ids: the summary reads the label.
    Select* weighting = findNamed<Select>(window->frame()->inspector(), QStringLiteral("Weighting"));
    ASSERT_NE(weighting, nullptr);
    // The list has to be open and its events handled first, because findNamed sees visible widgets
    // only.
    weighting->openList();
    QApplication::processEvents();
    QWidget* option = findNamed(weighting->list(), QStringLiteral("1/y\u00B2 (constant relative \u2014 LBA default)"));
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    QApplication::processEvents();
    // The option's long name carries an explanation in brackets; the summary is expected to show
    // the short label alone.
    EXPECT_EQ(summaryValue(QStringLiteral("Weighting")), QStringLiteral("1/y\u00B2"));
}

TEST_F(ResultsApp, AnUnfoldedTraceRowIsAsTallAsItsDrawingAtTheTablesWidth)
{
    start(QStringLiteral("#/analyze"));
    open(demos.elisa);
    auto* unfold = findNamed<UnfoldButton>(drawer(), QStringLiteral("Show the arithmetic for Sample 1"));
    ASSERT_NE(unfold, nullptr);
    unfold->setFocus();
    QTest::keyClick(unfold, Qt::Key_Space);
    QApplication::processEvents();
    UnknownsTable* table = window->findChild<ResultsPanel*>()->table();
    QTableView* view = table->view();
    // Counted because the checks in the loop run for trace rows only: with none unfolded they
    // would all be skipped, and the final count catches that.
    int traceRows = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (!table->model()->isTraceRow(row)) {
            continue;
        }
        ++traceRows;
        // The wrapping, and so the height, depends on the width, which is therefore measured from
        // the cell as laid out.
        const int width = view->visualRect(table->model()->index(row, 0)).width();
        // Index 2 below is the inversion step; at() throws if the trace is shorter.
        const auto& steps = table->model()->trace(table->model()->unknownAt(row));
        // The inversion shows its substitution, and all of it has room.
        EXPECT_NE(steps.at(2).substituted.find("201.21 \u00B7"), std::string::npos);
        // A row may be taller than its drawing but not shorter, or the last lines would be cut
        // off.
        EXPECT_GE(view->rowHeight(row), traceHeight(steps, width));
    }
    EXPECT_EQ(traceRows, 1);
}

TEST(StatusLine, NamesAPlateOnceWhenTheWorkbookBearsItsName)
{
    TestApp app(QStringLiteral("#/layout"));
    struct Case {
        WorkbookStatus status;
        QString expected;
    };
    // Each status holds the workbook's name, the plate's name and the well count. Equal names
    // collapse to one, so "BCA plate 1" twice with 96 wells gives "BCA plate 1 · 96-well". Without
    // a plate only the workbook's name is left and the count is not shown.
    const Case cases[] = {
        {{QStringLiteral("BCA plate 1"), QStringLiteral("BCA plate 1"), 96},
         QStringLiteral("BCA plate 1 \u00B7 96-well")},
        {{QStringLiteral("Study 7"), QStringLiteral("BCA plate 1"), 384},
         QStringLiteral("Study 7 \u00B7 BCA plate 1 \u00B7 384-well")},
        {{QStringLiteral("Study 7"), std::nullopt, 0}, QStringLiteral("Study 7")},
    };
    for (const Case& c : cases) {
        app.actions.setStatus(c.status);
        QApplication::processEvents();
        EXPECT_EQ(TopBar::statusText(app.actions), c.expected);
        EXPECT_TRUE(showsText(app.window->frame()->topBar(), c.expected)) << c.expected.toStdString();
    }
}

/// The steps of a logistic unknown whose texts are long.
std::vector<TraceStep> longTrace()
{
    std::vector<TraceStep> steps;
    // The four readings add up to 5.64, a quarter of which is 1.410. This step has no unit and the
    // next has one, so the drawing is tried with both.
    steps.push_back({"Mean the replicates",
                     "\u0233 = \u03A3y/n",
                     "\u0233 = (1.426 + 1.413 + 1.402 + 1.399)/4 = 1.410",
                     1.41,
                     std::nullopt,
                     {}});
    steps.push_back({"Invert the calibration",
                     "x = c \u00B7 (((a \u2212 d)/(y \u2212 d))^(1/g) \u2212 1)^(1/b)",
                     "x = 201.21 \u00B7 ((((\u22120.055531) \u2212 3.4277)/(1.419 \u2212 3.4277))^(1/0.98765) \u2212 "
                     "1)^(1/1.0564) = 150.2",
                     150.217,
                     std::string("ng/mL"),
                     {}});
    return steps;
}

TEST(TraceDrawing, NothingIsDrawnPastItsRectAtAnyWidth)
{
    const std::vector<TraceStep> steps = longTrace();
    // Widths run from wide to narrow, so each height is compared with that of the wider rect
    // before it; 0 lets the first one pass.
    int previous = 0;
    for (int width : {900, 480, 320, 200, 120}) {
        SCOPED_TRACE(width);
        const int height = traceHeight(steps, width);
        EXPECT_GE(height, previous); // narrower never needs less room
        previous = height;
        // Paint into a larger canvas: ink past the rect would be cut on screen.
        QImage image(width + 200, height + 100, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; once it is cleared to transparent, any pixel with
        // alpha above 0 is ink from the drawing.
        image.fill(Qt::transparent);
        {
            // The painter must end before the pixels are read, so it lives in its own scope.
            QPainter painter(&image);
            paintTrace(painter, QRectF(0, 0, width, height), steps);
        }
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // At width 120 the canvas is 320 px wide: columns 120 to 319 must stay clear, as
                // must the 100 rows below the height.
                if ((x >= width || y >= height) && qAlpha(image.pixel(x, y)) > 0) {
                    ++outside;
                }
            }
        }
        EXPECT_EQ(outside, 0);
    }
}

TEST(TraceDrawing, AValueBesideASubstitutedTextOfSeveralLinesGoesOnALineOfItsOwn)
{
    // The confidence interval's step: its substituted text wraps at 640 px.
    const std::vector<TraceStep> steps{
        {"95 % confidence interval",
         "f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)))",
         "t = 2.776, s\u00B2 = 0.000002228, n = 3; y = 0.3683 \u00B1 0.002980 at x = 426.3; limits x = 422.8 to "
         "429.9; C = 4230 to 4300 \u00B5g/mL",
         0.00298,
         std::nullopt,
         {}}};
    const int width = 640;
    const int height = traceHeight(steps, width);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintTrace(painter, QRectF(0, 0, width, height), steps);
    }
    auto inkIn = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
        return false;
    };
    // The last line with ink at the right end is the value's: nothing of the
    // substituted text stands at its left.
    int last = height - 1;
    // Scans upwards for the lowest row with ink near the right edge, columns 580 to 627 here. If
    // there is none, last ends at -1, the next loop does not run and valueRows stays 0, which
    // fails the final check.
    while (last >= 0 && !inkIn(last, width - 60, width - 12)) {
        --last;
    }
    int valueRows = 0;
    // Climbs through the unbroken run of inked rows that belongs to the value and requires columns
    // 34 to 89 to be blank in each.
    for (int y = last; y >= 0 && inkIn(y, width - 60, width - 12); --y) {
        ++valueRows;
        EXPECT_FALSE(inkIn(y, 34, 90)) << "row " << y;
    }
    EXPECT_GT(valueRows, 0);
}

} // namespace
} // namespace kestrine::ui::test

namespace kestrine::ui::test {
namespace {

TEST_F(ResultsApp, AReportPageShowsTheLatestAnalysisAtTheSameWidth)
{
    // Opening a workbook analyses it under the defaults first and then under
    // its own settings: the page on screen is the second, not a stale first.
    start(QStringLiteral("#/report"));
    open(demos.elisa);
    auto* view = window->findChild<ReportView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->page()->content(), nullptr);
    EXPECT_NE(view->page()->content()->methods.find("four-parameter logistic"), std::string::npos);
    QStringList texts;
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(view->page());
    // A null interface leaves the list empty, so the check for the curve's name fails instead of
    // the loop crashing.
    for (int i = 0; page && i < page->childCount(); ++i) {
        texts << page->child(i)->text(QAccessible::Name);
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Standard curve, fourPL model, R\u00B2 0.9877")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0.8122")));
}

} // namespace
} // namespace kestrine::ui::test
