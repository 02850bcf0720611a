// The Report view over the real workbook side, the shared report routine on
// paper (pagination, light values) and the print dialog's way out.

#include "UiTestSupport.h"

#include "support/TestSupport.h"
#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "store/ActivePlateAnalysis.h"
#include "model/DemoWorkbooks.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/WorkbookActions.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/IconButton.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Rail.h"
#include "ui/report/ReportPainter.h"
#include "ui/theme/Theme.h"
#include "ui/views/report/ReportPage.h"
#include "ui/views/report/ReportView.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QTest>
#include <QTimer>

#include <numeric>

namespace kestrine::ui::test {
namespace {

using kestrine::test::makeTempDir;

// Drives the Report view through a real session and window, then tests pagination and the paper
// palette directly on the report functions. The window tests open a demo through the session's
// actions, reach the view through the rail, and read its state, its accessible names or its
// printed bytes. An analyzer hook counts the analysis runs on the way. The pagination tests need
// no window: they feed hand-made blocks or content to the paginator. The theme is one shared
// instance, so tests that change its mode leave it on System again.
struct ReportApp : ::testing::Test {
    // Declared before the session, which takes its library path from it: members are initialised
    // in the order they are declared.
    std::filesystem::path dir = makeTempDir("report");
    // Also ahead of the session, whose hook increments it. Placed after, its initialiser would
    // wipe out runs counted during construction.
    int analyses = 0; // how often the one app-wide analysis ran
    // Autosave writes into the library; the views and actions do not see it.
    TestSession app{{.libraryFile = dir / "kestrine.db",
                     .offerLibrary = false,
                     .hooks = {.analyzer = [this](const Plate& plate, const QuantConfig& config) {
                         ++analyses;
                         return analyzeQuantOutcome(plate, config);
                     }}}};
    // These references point into the session, so they have to follow it in the declaration order.
    WorkbookStore& workbooks = app.session().workbooks;
    QuantConfigStore& quantConfig = app.session().quantConfig;
    ActivePlateAnalysis& analysis = app.session().analysis;
    WorkbookActions& actions = app.session().workbookActions;
    AppServices& services = app.services;
    // Declared last and therefore destroyed first, so the window goes before the session it was
    // built on even without the explicit reset.
    std::unique_ptr<AppWindow> window;

    void SetUp() override
    {
        window = std::make_unique<AppWindow>(app.built, QStringLiteral("#/report"));
        window->resize(1280, 900);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes before the mode changes, so the reset restyles nothing of this test. The
        // event pass at the end then runs what is still posted here and not in the next test.
        window.reset();
        Theme::instance().setMode(ThemeMode::System);
        QApplication::processEvents();
    }

    ReportView* view() const
    {
        // Looked up afresh on each call, so no test holds a view across a change of page. It gives
        // null when the window has no Report view.
        auto list = window->findChildren<ReportView*>();
        return list.isEmpty() ? nullptr : list.front();
    }

    /// Every name the page offers a screen reader, in reading order.
    QStringList pageTexts() const
    {
        QStringList texts;
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(view()->page());
        // Reads direct children only. Without an accessible interface the loop never starts and
        // the list is empty, which fails the text checks of the caller.
        for (int i = 0; page && i < page->childCount(); ++i) {
            texts << page->child(i)->text(QAccessible::Name);
        }
        return texts;
    }

    /// The window (or `widget` whole, scrolled out parts included) as a PNG.
    void saveShot(const char* name, QWidget* widget = nullptr)
    {
        const QByteArray shots = qgetenv("KESTRINE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            (widget ? widget : window.get())
                ->grab()
                .save(QString::fromUtf8(shots) + QLatin1Char('/') + QLatin1String(name));
        }
    }
};

// One window walks through the three states in turn, and each step builds on the workbook and
// settings the step before has left.
TEST_F(ReportApp, ThreeStates)
{
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->state(), ReportView::State::NoPlate);
    EXPECT_TRUE(showsText(window.get(), QStringLiteral("Open and analyse a workbook to generate its report.")));
    saveShot("report-empty.png");

    ASSERT_TRUE(actions.openDemo(DemoId::Elisa));
    window->frame()->rail()->button(ViewId::Report)->click();
    QApplication::processEvents();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->state(), ReportView::State::Report);
    EXPECT_NE(findNamed<Button>(window.get(), QStringLiteral("Print / Save PDF")), nullptr);

    // The report shows the app-wide outcome: a settings change analyses
    // the plate once, for every view.
    analyses = 0;
    quantConfig.setConfig({.modelId = std::string("fivePL")});
    QApplication::processEvents();
    EXPECT_EQ(analyses, 1);
    EXPECT_EQ(view()->state(), ReportView::State::Report);
    // Back to four parameters, so that choosing five after the layout edit is a real change again.
    quantConfig.setConfig({.modelId = std::string("fourPL")});
    QApplication::processEvents();

    // Four standard levels cannot carry a five-parameter logistic.
    workbooks.editLayout(
        [](Layout layout) {
            int levels = 0;
            for (auto it = layout.assignments.begin(); it != layout.assignments.end();) {
                // Drops standards below 60 only: one at exactly 60 stays, as does a standard
                // without a concentration, which is tested before it is read.
                const bool drop = it->second.role == "standard" && it->second.concentration
                                  && *it->second.concentration < 60 && ++levels;
                // The loop header has no increment because erasing invalidates the iterator; the
                // step comes from erase or from next.
                it = drop ? layout.assignments.erase(it) : std::next(it);
            }
            return layout;
        },
        "Drop the low standards");
    quantConfig.setConfig({.modelId = std::string("fivePL")});
    QApplication::processEvents();
    EXPECT_EQ(view()->state(), ReportView::State::NoResult);
    Callout* callout = findNamed<Callout>(window.get(), QStringLiteral("No result to report yet"));
    ASSERT_NE(callout, nullptr);
    EXPECT_TRUE(callout->message().startsWith(QStringLiteral("Need at least 6 standard levels")))
        << callout->message().toStdString();
    saveShot("report-no-result.png");
}

TEST_F(ReportApp, EveryTextOfThePageReachesAScreenReader)
{
    ASSERT_TRUE(actions.openDemo(DemoId::Bca));
    window->frame()->rail()->button(ViewId::Report)->click();
    QApplication::processEvents();
    ASSERT_EQ(view()->state(), ReportView::State::Report);
    const QStringList texts = pageTexts();
    const ReportContent& content = *view()->page()->content();
    for (const char* expected :
         {"Quality verdict", "Standard curve", "Results", "Methods", "Exclusions and deviations",
          "Assay: ", "BCA standards + serum", "SHA-256: ", "Kestrine v0.8.0", "Sample", "Final (\u00B5g/mL)", "95 % CI",
          "Precision profile: 33.9\u20132000 \u00B5g/mL (%CV \u2264 20 %, 3 replicates)"}) {
        // The list matches whole entries, not parts of them, so a label such as "Assay: " must be
        // an item of its own, trailing space included.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_TRUE(texts.contains(QString::fromStdString(content.title)));
    EXPECT_TRUE(texts.contains(QString::fromStdString(content.methods)));
    EXPECT_TRUE(texts.contains(QString::fromStdString(content.verdictHeadline)));
    EXPECT_TRUE(texts.contains(QStringLiteral("Standard curve, linear model, R\u00B2 1.0000")));
    // The screen shows the sections the paper does.
    for (const char* section : {"Conventions", "Standards", "Sign-off", "Analysed by", "Reviewed by", "Date",
                                "Read: ", "A562, 562 nm", "Back-calculated (\u00B5g/mL)"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(section))) << section;
    }
    // Every cell of the results table has to turn up, but equal cells are satisfied by a single
    // entry.
    for (const auto& row : content.results.rows) {
        for (const auto& cell : row) {
            EXPECT_TRUE(texts.contains(QString::fromStdString(cell))) << cell;
        }
    }
    // The sheet is at most 190 mm wide however wide the window.
    EXPECT_LE(view()->page()->sheetRect().width(), kReportPageMaxWidth + 0.5);

    Theme::instance().setMode(ThemeMode::Light);
    QApplication::processEvents();
    saveShot("report-light.png");
    saveShot("report-page-light.png", view()->page());
    Theme::instance().setMode(ThemeMode::Dark);
    QApplication::processEvents();
    saveShot("report-dark.png");
    saveShot("report-page-dark.png", view()->page());
}

TEST_F(ReportApp, PrintsVectorTextFromDarkModeAndTheDialogCancelsWithEscape)
{
    ASSERT_TRUE(actions.openDemo(DemoId::Elisa));
    window->frame()->rail()->button(ViewId::Report)->click();
    QApplication::processEvents();
    Theme::instance().setMode(ThemeMode::Dark);

    QByteArray pdf;
    {
        // The inner scope ends the writer, then the buffer, in reverse order of declaration. That
        // finishes the document, so the bytes are complete when they are checked below.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        EXPECT_EQ(view()->printTo(writer), 2); // the conventions start the second page
    }
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_LT(pdf.size(), 400 * 1024); // vectors and text, not a picture of the window

    bool sawDialog = false;
    // Queued before the click, because the modal dialog runs its own event loop and the click does
    // not return until it closes. The timer fires inside that loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        sawDialog = dialog && dialog->inherits("QPrintDialog");
        // Whatever modal widget is up gets Escape, even one of the wrong class, so the test fails
        // on the flag and does not hang.
        if (dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    QTest::mouseClick(findNamed<Button>(window.get(), QStringLiteral("Print / Save PDF")), Qt::LeftButton);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(view()->state(), ReportView::State::Report);
}

/// A 384-well plate's worth of unknowns.
QuantResult manyUnknowns(int count)
{
    const Workbook demo = buildDemoWorkbooks().bca;
    QuantResult result = analyzeQuant(demo.plates.at(0), demo.analyses.at(0).config);
    // A copy, since the next line clears the list it comes from.
    const UnknownSample sample = result.unknowns.at(0);
    result.unknowns.clear();
    for (int i = 0; i < count; ++i) {
        UnknownSample s = sample;
        s.sampleId = "Sample " + std::to_string(i + 1);
        // Columns run from 1 to 24 and start over: sample 24 gets A24 and B24, sample 25 gets A1
        // and B1 again. The labels only have to fill the table's cells.
        s.wellLabels = {"A" + std::to_string(i % 24 + 1), "B" + std::to_string(i % 24 + 1)};
        result.unknowns.push_back(s);
    }
    return result;
}

TEST(ReportPages, ALongResultsTableContinuesWithItsHeaderAndNoBlockIsSplit)
{
    const QuantResult result = manyUnknowns(150);
    ReportContent content;
    content.title = "Plate of 384";
    content.results = reportResultsTable(result);
    content.methods = "Methods.";
    // 267 mm at 96 pixels to the inch, about 1009 pixels.
    const double pageHeight = 267 / 25.4 * 96;
    const ReportLayout layout(content, buildChartData(result, 520, 320), 680);
    const ReportPages pages = paginateReport(layout.blocks(), pageHeight);
    ASSERT_GE(pages.size(), 3u);

    // Collects the blocks in the order they are placed, leaving out repeated headers, to be
    // compared with the full sequence at the end.
    std::vector<int> seen;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        ASSERT_FALSE(pages[p].empty());
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            const ReportPlacement& placed = pages[p][i];
            const ReportBlock& block = layout.blocks()[placed.block];
            EXPECT_LE(placed.y + block.height, pageHeight + 1e-6) << "page " << p;
            // A page that continues the table starts with its header.
            if (i == 0 && block.tableRow) {
                ADD_FAILURE() << "page " << p << " starts with a row without the header";
            }
            if (i + 1 == pages[p].size()) {
                // A block with a heading as its sole item must not close a page, as its section
                // would start on the next one.
                EXPECT_FALSE(block.items.size() == 1 && block.items[0].heading) << "heading at the foot of page " << p;
            }
            // A repeated header is known by its index: it opens a later page, is no row, and lies
            // before the last block of the page before. If a page ends with block 30 and the next
            // opens with block 2, that 2 is skipped; a fresh block 31 would count.
            if (!(i == 0 && p > 0 && !block.tableRow && placed.block < pages[p - 1].back().block)) {
                seen.push_back(placed.block);
            }
        }
    }
    // Every block once, in order (repeated headers aside).
    std::vector<int> all(layout.blocks().size());
    std::iota(all.begin(), all.end(), 0);
    // Equality with 0, 1, 2 and so on rules out a lost, doubled or misplaced block in one check.
    EXPECT_EQ(seen, all);
}

TEST(ReportPages, ASectionThatDoesNotFitMovesWholeToTheNextPage)
{
    std::vector<ReportBlock> blocks(4);
    // Page one takes 500 + 20 + 300 = 820, as the first block's space is dropped. The third block
    // would end at 820 + 20 + 250 = 1090, past 1000, so its section moves on.
    const double heights[] = {500, 300, 250, 100};
    for (int i = 0; i < 4; ++i) {
        blocks[i].height = heights[i];
        blocks[i].spaceBefore = 20;
        blocks[i].section = i < 2 ? i : 2; // the last two blocks: one section
    }
    const ReportPages pages = paginateReport(blocks, 1000);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[1].front().block, 2);
    EXPECT_EQ(pages[1].front().y, 0); // no space at the top of a page
    // 250 for the block above plus 20 of space.
    EXPECT_EQ(pages[1].back().y, 270);
}

TEST(ReportPalette, PaperIsBlackOnWhiteWithTheLightValuesInEveryMode)
{
    // Dark is set first, so a paper palette that followed the theme would fail the checks below.
    Theme::instance().setMode(ThemeMode::Dark);
    const ReportPalette paper = ReportPalette::printed();
    EXPECT_EQ(paper.ink, QColor(Qt::black));
    EXPECT_EQ(paper.muted, QColor(QLatin1String(tokenHex(Token::InkMuted, false))));
    EXPECT_EQ(paper.chart.lineStrong, QColor(QLatin1String(tokenHex(Token::LineStrong, false))));
    // The screen's ink differs in dark mode, which shows that the comparison above was made under
    // a theme with other values.
    EXPECT_NE(ReportPalette::screen(Theme::instance()).ink, paper.ink);
    // Put back by hand, as this test has no fixture to do it. The checks above do not stop the
    // test when they fail, so this line is still reached.
    Theme::instance().setMode(ThemeMode::System);
}

} // namespace
} // namespace kestrine::ui::test
