// Screenshots of the Report view in both themes at 1280 × 800, for looking
// at by eye: a plate with excluded wells, long names and a dilution, and a
// plate full of unknowns; the whole page, and the page printed from the
// theme as a PDF. Runs only when KESTRINE_SHOTS_DIR names a folder.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "plate/PlateFormat.h"
#include "store/WorkbookStore.h"
#include "ui/views/report/ReportPage.h"
#include "ui/views/report/ReportView.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kestrine::ui::test {
namespace {

/// The ELISA demo with three wells excluded (a standard's among them, two
/// with a reason), a long plate name, a long sample name and a diluted sample.
Workbook excludedWorkbook()
{
    Workbook workbook = buildDemoWorkbooks().elisa;
    Plate& plate = workbook.plates.at(0);
    plate.name = "ELISA IL-6 plate 2 of 4 \u2014 cohort B follow-up, operator JK, reagent lot 2026-117-A, reader "
                 "Synergy H1 bay 3";
    auto& wells = plate.layout.assignments;
    wells.at(labelToIndex("A5", 96)).excluded = true;
    wells.at(labelToIndex("A5", 96)).exclusion = WellExclusion{"bubble", "2027-01-05T02:52:00.000Z"};
    wells.at(labelToIndex("B5", 96)).excluded = true;
    wells.at(labelToIndex("D1", 96)).excluded = true;
    wells.at(labelToIndex("D1", 96)).exclusion = WellExclusion{"outlier", "2027-01-05T02:53:00.000Z"};
    for (auto& [well, spec] : wells) {
        if (spec.sampleId == "Sample 3") {
            spec.sampleId = "Serum sample from patient cohort B, visit 3, aliquot 2 (thawed twice)";
        }
        if (spec.sampleId == "Sample 1") {
            spec.dilutionFactor = 2.5;
        }
    }
    return workbook;
}

/// The ELISA demo with every free well an unknown of its own.
Workbook manyUnknownsWorkbook()
{
    Workbook workbook = buildDemoWorkbooks().elisa;
    Plate& plate = workbook.plates.at(0);
    plate.name = "ELISA, every free well a sample";
    std::vector<std::optional<double>>& values = plate.reads.at(0).values;
    for (int well = 0; well < 96; ++well) {
        if (!plate.layout.assignments.contains(well)) {
            WellSpec spec;
            spec.role = "unknown";
            spec.sampleId = "Sample " + indexToLabel(well, 96);
            spec.dilutionFactor = well % 3 == 0 ? 10 : 1;
            plate.layout.assignments[well] = spec;
            values.at(static_cast<std::size_t>(well)) = 0.1 + 2.6 * (well % 17) / 16.0;
        }
    }
    return workbook;
}

TEST(ReportShots, BothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    const std::pair<const char*, Workbook> cases[] = {
        {"excluded", excludedWorkbook()},
        {"many", manyUnknownsWorkbook()},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const auto& [name, workbook] : cases) {
            SessionWindow app;
            app.storage().setItem("kestrine:ui", storedUiRecord(theme, 360, 300, false));
            app.showWindow(QStringLiteral("#/report"), {1280, 800}, false, false);
            openWorkbook(app.workbooks, app.quantConfig, workbook);
            app.window->navigator().navigateTo(ViewId::Report);
            QApplication::processEvents();
            QTest::qWait(50);
            const QString stem =
                dir + QStringLiteral("/report-%1-%2").arg(QString::fromUtf8(name), QString::fromUtf8(theme));
            EXPECT_TRUE(app.window->grab().save(stem + QStringLiteral(".png")));
            auto* view = app.window->findChild<ReportView*>();
            ASSERT_TRUE(view);
            ASSERT_EQ(view->state(), ReportView::State::Report);
            EXPECT_TRUE(view->page()->grab().save(stem + QStringLiteral("-page.png")));
            // Printed from this theme: the paper must not follow it.
            QFile pdf(stem + QStringLiteral(".pdf"));
            ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
            QPdfWriter writer(&pdf);
            writer.setResolution(300);
            EXPECT_GE(view->printTo(writer), 1);
            // A narrow window: the page narrows, its tables wrap.
            app.window->resize(760, 800);
            QApplication::processEvents();
            QTest::qWait(50);
            EXPECT_TRUE(view->page()->grab().save(stem + QStringLiteral("-narrow-page.png")));
            app.window.reset();
            QApplication::processEvents();
        }
    }
}

} // namespace
} // namespace kestrine::ui::test
