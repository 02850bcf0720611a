// The Analyse view's fit summary with the agreement with the instrument's
// own concentrations, for a real Gen5 plate laid out from its own export:
// the row is there, readable on the bus, and absent without the
// instrument's values. With KESTRINE_SHOTS_DIR set, the view is saved in
// both themes at 1280×800 with the fit summary in sight.

#include "UiTestSupport.h"

#include "import/EmbeddedLayout.h"
#include "import/FileIntake.h"
#include "import/InstrumentResults.h"
#include "model/DemoWorkbooks.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"
#include "util/Text.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kestrine::ui::test {
namespace {

// The BCA demo's workbook (linear, no weighting) holding the first plate of
// the Gen5 export instead: its raw read, its Layout table and its
// [Concentration] values.
Workbook gen5Workbook()
{
    const RawGrid grid =
        parseFile(readImportFile(kestrine::test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt"))).raw;
    auto rowOf = [&](std::string_view title) {
        for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
            if (text::trimView(cellAt(grid, r, 0)) == title) {
                return r;
            }
        }
        return -1;
    };
    const Region layout{rowOf("Layout"), rowOf("Layout") + 18, 0, 14};
    const Region results{rowOf("Results"), rowOf("Results") + 25, 0, 14};
    Workbook wb = buildDemoWorkbooks().bca;
    wb.isDemo.reset();
    Plate& plate = wb.plates.at(0);
    plate.name = "Plate 1";
    plate.reads.resize(1);
    plate.reads[0].label = "630 nm";
    plate.reads[0].flags.clear();
    plate.reads[0].values = gen5ResultsFromTable(grid, results, 96, "630nmAbsRead:630")->values;
    plate.layout = gen5LayoutFromTable(grid, layout, 96);
    plate.instrumentResults = gen5ResultsFromTable(grid, results, 96);
    return wb;
}

struct AgreementApp : SessionWindow {
    explicit AgreementApp(const char* theme, const QString& route = QStringLiteral("#/analyze"))
    {
        storage().setItem("kestrine:ui", storedUiRecord(theme, 320, 220, true));
        showWindow(route, {1280, 800});
    }
};

const QString kLabel = QStringLiteral("Agreement with the instrument");
const QString kValue = QStringLiteral("median 0.01%, worst 0.15% (SPL6:4), 24 samples");

TEST(InstrumentAgreementView, TheFitSummaryShowsTheAgreementReadableOnTheBus)
{
    AgreementApp app("light");
    app.open(gen5Workbook());
    QWidget* summary = findNamed(app.window.get(), QStringLiteral("Fit summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(showsText(summary, kLabel));
    EXPECT_TRUE(showsText(summary, kValue));
    bool onBus = false;
    for (QLabel* label : summary->findChildren<QLabel*>()) {
        if (label->text() == kValue) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
            ASSERT_NE(face, nullptr);
            onBus = face->text(QAccessible::Name) == kValue || face->text(QAccessible::Value) == kValue;
        }
    }
    EXPECT_TRUE(onBus);

    // Without the instrument's values there is no such row.
    Workbook plain = gen5Workbook();
    plain.plates.at(0).instrumentResults.reset();
    app.open(plain);
    summary = findNamed(app.window.get(), QStringLiteral("Fit summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(showsText(summary, kLabel));
}

TEST(InstrumentAgreementView, ShotsInBothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    for (const char* theme : {"light", "dark"}) {
        AgreementApp app(theme);
        app.open(gen5Workbook());
        QWidget* summary = findNamed(app.window.get(), QStringLiteral("Fit summary"));
        ASSERT_NE(summary, nullptr);
        for (QScrollArea* area : app.window->findChildren<QScrollArea*>()) {
            if (area->isAncestorOf(summary)) {
                area->ensureWidgetVisible(summary, 0, 24);
                area->horizontalScrollBar()->setValue(0); // the summary's start, however wide it is
            }
        }
        QTest::qWait(50);
        EXPECT_TRUE(
            app.window->grab().save(dir + QStringLiteral("/analyze-agreement-%1.png").arg(QString::fromUtf8(theme))));
    }
}

// SPL1's four dilutions under one name, and one sample typed as 0.5.
Workbook pooledWorkbook()
{
    Workbook wb = gen5Workbook();
    for (auto& [well, spec] : wb.plates.at(0).layout.assignments) {
        if (spec.sampleId && text::startsWith(*spec.sampleId, "SPL1:")) {
            spec.sampleId = "SPL1";
        }
        if (spec.sampleId && *spec.sampleId == "SPL6:4") {
            spec.dilutionFactor = 0.5;
        }
    }
    return wb;
}

const QString kPooled = QStringLiteral(
    "Sample SPL1 has wells at different dilutions (1, 2, 4, 8; A4, A5, A6, B4, B5, B6, C4, C5, \u2026), which are "
    "pooled as one at the first well's dilution; name each dilution, e.g. SPL1:2.");

TEST(InstrumentAgreementView, LayoutValidationNamesASampleOverSeveralDilutions)
{
    AgreementApp app("light", QStringLiteral("#/layout"));
    app.open(pooledWorkbook());
    EXPECT_TRUE(showsText(app.window.get(), kPooled));
    EXPECT_TRUE(showsText(app.window.get(),
                          QStringLiteral("Wells H10, H11, H12 have a dilution factor below 1: 0.5 means the sample was "
                                         "concentrated twofold; for a 1:2 dilution enter 2.")));
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        return;
    }
    for (const char* theme : {"light", "dark"}) {
        AgreementApp shot(theme, QStringLiteral("#/layout"));
        shot.open(pooledWorkbook());
        QTest::qWait(50);
        EXPECT_TRUE(
            shot.window->grab().save(dir + QStringLiteral("/layout-pooled-%1.png").arg(QString::fromUtf8(theme))));
    }
}

} // namespace
} // namespace kestrine::ui::test
