// Repaint benchmarks of the drawn widgets, at device-pixel ratio 2
// (QT_SCALE_FACTOR=2 unless set otherwise) on the offscreen platform:
//   kestrine_bench_widgets --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "model/DemoWorkbooks.h"
#include "persistence/Autosave.h"
#include "persistence/KeyValueStorage.h"
#include "persistence/LibraryDatabase.h"
#include "store/ActivePlateAnalysis.h"
#include "store/LayoutBrushStore.h"
#include "store/QuantConfigStore.h"
#include "store/SelectionStore.h"
#include "store/TemplateStore.h"
#include "store/uiStore.h"
#include "store/WorkbookStore.h"
#include "support/TestSession.h"
#include "ui/app/AppNotices.h"
#include "ui/app/AppServices.h"
#include "ui/app/AppWindow.h"
#include "ui/app/QtFileDialogs.h"
#include "ui/app/Route.h"
#include "ui/app/WorkbookActions.h"
#include "ui/frame/Frame.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/platemap/PlateMap.h"
#include "ui/platemap/WidgetGallery.h"
#include "ui/theme/Theme.h"
#include "ui/views/analyze/AnalysisSettingsPanel.h"
#include "ui/views/analyze/AnalyzeView.h"
#include "ui/views/import/ImportSession.h"
#include "ui/views/import/ProposalPage.h"
#include "ui/views/import/RawGridView.h"
#include "ui/views/layout/LayoutCanvas.h"
#include "ui/views/layout/LayoutInspector.h"
#include "ui/views/results/ResultsPanel.h"
#include "ui/views/results/UnknownsTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kestrine;
using namespace kestrine::ui;
using kestrine::ui::test::TestSession;

namespace {

struct MapRig {
    SelectionStore store;
    std::unique_ptr<PlateMap> map;

    MapRig(PlateFormat format, PlateMapMode mode)
    {
        map = std::make_unique<PlateMap>(store);
        map->setFormat(format);
        map->setMode(mode);
        map->setValues(sampleHeatValues(format));
        map->setPlateLayout(sampleRoleLayout(format));
        map->show();
        QTest::qWaitForWindowExposed(map.get());
        map->repaint();
    }
};

// The bitmap surface alone: 1536 discs at ratio 2, sprites warm.
void BM_PlateSurface1536Dpr2(benchmark::State& state)
{
    const PlateGeometry g = plateGeometry(1536);
    const std::vector<std::optional<double>> values = sampleHeatValues(1536);
    const auto wells = wellAppearances(1536, PlateMapMode::Heatmap, values, std::nullopt, heatmapRange(values));
    const std::vector<int> selected = wellsInRectangle(0, 200, 1536);
    const PlateScene scene{&g, &wells, &selected};
    const TokenColors colors = [](Token t, int pct) { return Theme::instance().color(t, pct); };
    PlateSurface surface;
    surface.render(scene, 2, false, colors);
    for (auto _ : state) {
        surface.render(scene, 2, false, colors);
        benchmark::DoNotOptimize(surface.image().constBits());
    }
}
BENCHMARK(BM_PlateSurface1536Dpr2)->Unit(benchmark::kMillisecond);

// A 384-well plate grown to its room at 1280 × 800, every well named: the
// surface with a caption in each disc (range(0) 0: no layout, 1: named).
void BM_PlateSurface384GrownCaptions(benchmark::State& state)
{
    const PlateGeometry g = plateGeometryFitting(384, QSizeF(880, 560));
    Layout layout;
    for (int w = 0; w < 384; ++w) {
        WellSpec spec;
        spec.role = "unknown";
        spec.sampleId = "SPL" + std::to_string(w);
        layout.assignments[w] = spec;
    }
    const std::optional<Layout> shown = state.range(0) ? std::optional<Layout>(layout) : std::nullopt;
    const auto wells = wellAppearances(384, PlateMapMode::Role, {}, shown, HeatmapRange{});
    const std::vector<int> selected = wellsInRectangle(0, 30, 384);
    const PlateScene scene{&g, &wells, &selected};
    const TokenColors colors = [](Token t, int pct) { return Theme::instance().color(t, pct); };
    PlateSurface surface;
    surface.render(scene, 1, false, colors);
    for (auto _ : state) {
        surface.render(scene, 1, false, colors);
        benchmark::DoNotOptimize(surface.image().constBits());
    }
    state.counters["cell"] = g.cellSize;
}
BENCHMARK(BM_PlateSurface384GrownCaptions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full widget repaint of a 1536-well heat map after a selection change:
// surface, blit to the backing store, focus ring and hover card.
void BM_PlateMapRepaint1536(benchmark::State& state)
{
    MapRig rig(1536, PlateMapMode::Heatmap);
    state.counters["dpr"] = rig.map->devicePixelRatioF();
    int well = 0;
    for (auto _ : state) {
        rig.store.click(well);
        well = (well + 37) % 1536;
        rig.map->repaint();
    }
}
BENCHMARK(BM_PlateMapRepaint1536)->Unit(benchmark::kMillisecond);

// One pointer move of a drag across a 1536-well plate: the selection
// rectangle changes and the map repaints.
void BM_PlateMapDrag1536(benchmark::State& state)
{
    MapRig rig(1536, PlateMapMode::Heatmap);
    const PlateGeometry& g = rig.map->plate();
    QTest::mousePress(rig.map.get(), Qt::LeftButton, {}, wellCenter(0, g).toPoint());
    int step = 0;
    for (auto _ : state) {
        // Along the diagonal and back, one well per move.
        const int k = step % 62 < 31 ? step % 62 : 62 - step % 62;
        const int well = k * 48 + k + (step % 3);
        QTest::mouseMove(rig.map.get(), wellCenter(well, g).toPoint());
        rig.map->repaint();
        ++step;
    }
    QTest::mouseRelease(rig.map.get(), Qt::LeftButton, {}, wellCenter(0, g).toPoint());
    state.counters["renders"] = rig.map->surfaceRenders();
}
BENCHMARK(BM_PlateMapDrag1536)->Unit(benchmark::kMillisecond);

// The vector renderer: a 96-well map by role, repainted after a selection
// change, with the focus ring and the hover card.
void BM_PlateMapRepaint96(benchmark::State& state)
{
    MapRig rig(96, PlateMapMode::Role);
    QTest::mouseMove(rig.map.get(), wellCenter(30, rig.map->plate()).toPoint());
    int row = 0;
    for (auto _ : state) {
        rig.store.selectRow(row);
        row = (row + 1) % 8;
        rig.map->repaint();
    }
}
BENCHMARK(BM_PlateMapRepaint96)->Unit(benchmark::kMillisecond);

// The ELISA chart repainted as a widget at its default size.
void BM_ChartRepaint(benchmark::State& state)
{
    CalibrationChart chart;
    chart.setResult(demoQuantResult(true));
    chart.resize(chart.sizeHint());
    chart.show();
    QTest::qWaitForWindowExposed(&chart);
    for (auto _ : state) {
        chart.repaint();
    }
}
BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMillisecond);

// The shared chart painter into an image at the report size, ratio 2.
void BM_ChartPaintImage(benchmark::State& state)
{
    const ChartData data = buildChartData(demoQuantResult(true), 520, 320);
    QImage image(1040, 640, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const ChartColors colors = ChartColors::forMode(false);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        CalibrationChart::paint(p, QRectF(0, 0, 520, 320), data, colors);
    }
}
BENCHMARK(BM_ChartPaintImage)->Unit(benchmark::kMillisecond);

/// A fresh temporary folder for one benchmark's files.
std::filesystem::path makeBenchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrine-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

/// The window on a library of 500 demo-sized workbooks (one plate of 96
/// wells with its raw text each), all stored with distinct times.
struct LibraryRig {
    std::filesystem::path dir = makeBenchDir();
    QtFileDialogs dialogs;
    TestSession app{{.libraryFile = dir / "kestrine.db", .dialogs = &dialogs}};
    std::unique_ptr<AppWindow> window;

    LibraryRig()
    {
        Workbook base = buildDemoWorkbooks().bca;
        for (int i = 0; i < 500; ++i) {
            base.id = "wb-" + std::to_string(10000 + i);
            base.name = "Assay " + std::to_string(i);
            base.updatedAt = "2026-03-" + std::to_string(10 + i % 18) + "T00:00:00.000Z";
            app.library->putWorkbookRecord(base);
        }
        window = std::make_unique<AppWindow>(app.built, QStringLiteral("#/report"));
        window->show();
        QTest::qWaitForWindowExposed(window.get());
    }
    ~LibraryRig()
    {
        window.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    QScrollBar* pageScroll() const
    {
        return window->frame()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->verticalScrollBar();
    }
};

/// From navigating to the Library until its list of 500 is read and painted.
void BM_LibraryShow500(benchmark::State& state)
{
    LibraryRig rig;
    for (auto _ : state) {
        rig.window->navigator().navigateTo(ViewId::Library);
        QApplication::processEvents(); // the list is read just after the view shows
        rig.window->repaint();
        state.PauseTiming();
        rig.window->navigator().navigateTo(ViewId::Report);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryShow500)->Unit(benchmark::kMillisecond);

/// One scroll step of 120 px through the list of 500, repainted.
void BM_LibraryScrollStep500(benchmark::State& state)
{
    LibraryRig rig;
    rig.window->navigator().navigateTo(ViewId::Library);
    QApplication::processEvents();
    QScrollBar* bar = rig.pageScroll();
    for (auto _ : state) {
        bar->setValue(bar->value() + 120 > bar->maximum() ? 0 : bar->value() + 120);
        rig.window->repaint();
    }
}
BENCHMARK(BM_LibraryScrollStep500)->Unit(benchmark::kMillisecond);
// A text export of `rows` rows by `cols` columns: a labelled 96-well block at
// the top, then rows of readings.
std::string importExport(int rows, int cols)
{
    std::string out = "Plate\tBench\n\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n";
    for (char r : std::string("ABCDEFGH")) {
        out += r;
        for (int c = 0; c < 12; ++c) {
            out += "\t0." + std::to_string((r * 7 + c * 13) % 1000);
        }
        out += "\n";
    }
    for (int i = 0; i < rows; ++i) {
        out += "t" + std::to_string(i);
        for (int c = 1; c < cols; ++c) {
            out += "\t" + std::to_string((i * 31 + c * 17) % 10007) + "." + std::to_string(c % 10);
        }
        out += "\n";
    }
    return out;
}

QString writeExport(const QTemporaryDir& dir, const char* name, const std::string& bytes)
{
    const QString path = QDir(dir.path()).filePath(QString::fromUtf8(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

struct ImportRig {
    WorkbookStore workbooks;
    ImportSession session{workbooks};
    std::unique_ptr<ProposalPage> page;
    Subscription shown;

    ImportRig()
    {
        page = std::make_unique<ProposalPage>(session.store());
        page->resize(1100, 700);
        shown = session.store().subscribe([this](const ImportState& now, const ImportState&) { page->setState(now); });
    }
};

// From choosing a 50,000-row, 60-column export to its proposal on screen.
void BM_ImportProposal50k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeExport(dir, "big.txt", importExport(50'000, 60));
    for (auto _ : state) {
        ImportRig rig;
        rig.page->show();
        rig.session.startFile(path);
        while (rig.session.state().kind == ImportKind::Parsing) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        rig.page->repaint();
        if (rig.session.state().kind != ImportKind::Proposal) {
            state.SkipWithError("no proposal");
        }
        state.PauseTiming();
        rig.page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportProposal50k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One page of scrolling through the raw table of a 50,000-row export.
void BM_RawGridScroll50k(benchmark::State& state)
{
    ImportRig rig;
    rig.session.store().startWithFile({"big.txt", 0, importExport(50'000, 60)});
    rig.page->show();
    QTest::qWaitForWindowExposed(rig.page.get());
    RawGridView* grid = rig.page->rawGrid();
    QScrollBar* bar = grid->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * bar->pageStep()) % std::max(1, bar->maximum()));
        grid->viewport()->repaint();
    }
}
BENCHMARK(BM_RawGridScroll50k)->Unit(benchmark::kMillisecond);

// The longest the interface thread goes without turning its event loop
// while a 4 MB export parses on the worker (counter stall_ms).
void BM_ImportStall4MB(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeExport(dir, "four.txt", importExport(32'000, 16));
    double worst = 0;
    for (auto _ : state) {
        ImportRig rig;
        rig.page->show();
        // The page is on screen before the file is chosen, as in the window.
        QTest::qWaitForWindowExposed(rig.page.get());
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.nsecsElapsed() - last);
            last = clock.nsecsElapsed();
        });
        clock.start();
        tick.start();
        rig.session.startFile(path);
        while (rig.session.state().kind == ImportKind::Parsing) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        tick.stop();
        worst = std::max(worst, static_cast<double>(longest) / 1e6);
        state.PauseTiming();
        rig.page.reset();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worst;
}
BENCHMARK(BM_ImportStall4MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The longest the interface thread goes without turning its event loop
/// from `start` until the import has left "parsing" and its page is painted.
double longestStallMs(ImportRig& rig, const std::function<void()>& start)
{
    rig.page->show();
    QTest::qWaitForWindowExposed(rig.page.get());
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    clock.start();
    tick.start();
    start();
    while (rig.session.state().kind == ImportKind::Parsing) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // The arrival and its first paint, then a few turns of the loop.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    rig.page->repaint();
    QCoreApplication::processEvents();
    tick.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

/// Runs `start` on a fresh rig each iteration and reports the worst stall
/// (counter stall_ms) and whether a proposal arrived.
void measureImportStall(benchmark::State& state, const std::function<void(ImportSession&)>& start)
{
    double worst = 0;
    for (auto _ : state) {
        ImportRig rig;
        worst = std::max(worst, longestStallMs(rig, [&] { start(rig.session); }));
        state.counters["proposal"] = rig.session.state().kind == ImportKind::Proposal ? 1 : 0;
        state.PauseTiming();
        rig.page.reset();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worst;
}

// A 60 MB export of one line (one cell), read and shown (counter stall_ms).
void BM_ImportStall60MBLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeExport(dir, "line.txt", std::string(60'000'000, '7') + "\n");
    measureImportStall(state, [&](ImportSession& session) { session.startFile(path); });
}
BENCHMARK(BM_ImportStall60MBLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 50 MB paste of one line, parsed and shown (counter stall_ms).
void BM_ImportStallPaste50MB(benchmark::State& state)
{
    const QString text = QString(50'000'000, QLatin1Char('7'));
    measureImportStall(state, [&](ImportSession& session) { session.startPaste(text); });
}
BENCHMARK(BM_ImportStallPaste50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The interface thread's share of an arrival: the proposal page built for a
// parsed 4 MB export, given its state and painted inside a window already on
// screen, as the Import view does when the parse ends.
void BM_ImportArrival4MB(benchmark::State& state)
{
    WorkbookStore workbooks;
    ImportSession session{workbooks};
    session.store().startWithFile({"four.txt", 0, importExport(32'000, 16)});
    const ImportState parsed = session.state();
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    host.resize(1100, 700);
    host.show();
    QTest::qWaitForWindowExposed(&host);
    for (auto _ : state) {
        auto* page = new ProposalPage(session.store(), &host);
        column->addWidget(page);
        page->show();
        page->setState(parsed);
        host.repaint();
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportArrival4MB)->Unit(benchmark::kMillisecond);

// One pointer move of a brush stroke across a 1536-well plate in the Layout
// view: the previewed edit, the inspector's validation and properties, the
// re-analysis of the active plate, and the repaint of map and inspector.
void BM_LayoutBrushMove1536(benchmark::State& state)
{
    TestSession app;
    Session& session = app.session();
    Workbook wb;
    wb.id = "wb";
    wb.name = "Bench";
    Plate plate;
    plate.id = "p1";
    plate.name = "Plate";
    plate.format = 1536;
    Read read;
    read.id = "r1";
    read.label = "450";
    read.values = sampleHeatValues(1536);
    plate.reads.push_back(read);
    wb.plates.push_back(plate);
    session.workbooks.loadWorkbook(wb);
    Navigator navigator;
    ViewContext context{app.services, session, navigator};
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // Built as the window builds them.
    auto* canvas = static_cast<LayoutCanvas*>(app.views.get(ViewId::Layout, Slot::Main)(context));
    QWidget* inspector = app.views.get(ViewId::Layout, Slot::Inspector)(context);
    canvas->setParent(&window);
    inspector->setParent(&window);
    row->addWidget(canvas, 1);
    row->addWidget(inspector);
    window.resize(1200, 800);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    PlateMap* map = canvas->plateMap();
    const PlateGeometry& g = map->plate();
    session.layoutBrush.setBrush("standard");
    QTest::mousePress(map, Qt::LeftButton, {}, wellCenter(0, g).toPoint());
    int step = 0;
    for (auto _ : state) {
        // The drag corner walks to the far corner and back, so every move
        // repaints a different rectangle of up to all 1536 wells.
        const int k = step % 62 < 31 ? step % 62 : 62 - step % 62;
        const int col = std::min(47, k * 47 / 30 + step % 2);
        QTest::mouseMove(map, wellCenter(k * 48 + col, g).toPoint());
        benchmark::DoNotOptimize(session.analysis.quantResultForActivePlate());
        map->repaint();
        inspector->repaint();
        ++step;
    }
    QTest::mouseRelease(map, Qt::LeftButton, {}, wellCenter(0, g).toPoint());
    state.counters["undo"] = static_cast<double>(session.workbooks.state().undoStack.size());
}
BENCHMARK(BM_LayoutBrushMove1536)->Unit(benchmark::kMillisecond);
/// A 1536-well plate: 3 blanks, 8 standard levels in triplicate and 480
/// unknowns in duplicate, on a gently curved signal.
Workbook bigPlateWorkbook()
{
    Workbook workbook = buildDemoWorkbooks().bca;
    Plate& plate = workbook.plates.at(0);
    plate.format = 1536;
    plate.layout.assignments.clear();
    Read& read = plate.reads.at(0);
    read.values.assign(1536, std::nullopt);
    auto signalAt = [](double concentration) {
        return 0.05 + 0.0009 * concentration - 1.2e-7 * concentration * concentration;
    };
    int well = 0;
    for (int k = 0; k < 3; ++k, ++well) {
        WellSpec spec;
        spec.role = "blank";
        plate.layout.assignments[well] = spec;
        read.values[static_cast<std::size_t>(well)] = 0.05 + 0.001 * k;
    }
    for (int level = 0; level < 8; ++level) {
        const double concentration = 2000.0 / (1 << level);
        for (int rep = 0; rep < 3; ++rep, ++well) {
            WellSpec spec;
            spec.role = "standard";
            spec.sampleId = "STD" + std::to_string(level + 1);
            spec.concentration = concentration;
            spec.unit = "\u00B5g/mL";
            plate.layout.assignments[well] = spec;
            read.values[static_cast<std::size_t>(well)] = signalAt(concentration) * (1 + 0.01 * (rep - 1));
        }
    }
    for (int sample = 0; sample < 480; ++sample) {
        for (int rep = 0; rep < 2; ++rep, ++well) {
            WellSpec spec;
            spec.role = "unknown";
            spec.sampleId = "S" + std::to_string(sample + 1);
            spec.dilutionFactor = 2;
            plate.layout.assignments[well] = spec;
            read.values[static_cast<std::size_t>(well)] = signalAt(10 + 4 * sample) * (1 + 0.02 * rep);
        }
    }
    workbook.analyses.clear();
    return workbook;
}

/// The window on the Analyse view: the main area, the settings and the
/// results drawer on one analysis, shown and painted.
struct AnalyzeRig {
    // The analysis is timed on its own, so the counters split each change
    // into the analysis, the views' refresh, the layouts and the painting.
    qint64 analysisNs = 0;
    int analyses = 0;
    QtFileDialogs dialogs;
    TestSession app{
        {.dialogs = &dialogs, .hooks = {.analyzer = [this](const Plate& plate, const QuantConfig& settings) {
                                  QElapsedTimer clock;
                                  clock.start();
                                  QuantOutcome outcome = analyzeQuantOutcome(plate, settings);
                                  analysisNs += clock.nsecsElapsed();
                                  ++analyses;
                                  return outcome;
                              }}}};
    WorkbookStore& workbooks = app.session().workbooks;
    QuantConfigStore& config = app.session().quantConfig;
    std::unique_ptr<AppWindow> window;

    explicit AnalyzeRig(const Workbook& workbook)
    {
        openWorkbook(workbooks, config, workbook);
        // The drawer as tall as it goes, as when reading the unknowns.
        app.storage->setItem(std::string(kUiStorageKey), R"({"state":{"drawerHeight":480},"version":0})");
        window = std::make_unique<AppWindow>(app.built, QStringLiteral("#/analyze"));
        window->resize(1600, 900);
        window->show();
        QTest::qWaitForWindowExposed(window.get());
        QApplication::processEvents();
        window->repaint();
    }
    ~AnalyzeRig() { window.reset(); }

    /// One model change, from the setting to the last painted pixel.
    void run(benchmark::State& state, const std::string& a, const std::string& b)
    {
        bool flip = false;
        analysisNs = 0;
        analyses = 0;
        qint64 changeNs = 0;
        qint64 layoutNs = 0;
        qint64 paintNs = 0;
        QElapsedTimer clock;
        for (auto _ : state) {
            QuantConfigPatch patch;
            patch.modelId = flip ? a : b;
            flip = !flip;
            clock.start();
            config.setConfig(patch);
            changeNs += clock.nsecsElapsed();
            clock.start();
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the layouts the change asked for
            layoutNs += clock.nsecsElapsed();
            clock.start();
            // The frame: what the change made dirty is painted and flushed.
            QApplication::sendPostedEvents();
            QApplication::sendPostedEvents();
            paintNs += clock.nsecsElapsed();
        }
        const double n = std::max<double>(1, static_cast<double>(state.iterations()));
        state.counters["analysis_ms"] = static_cast<double>(analysisNs) / 1e6 / n;
        state.counters["refresh_ms"] = static_cast<double>(changeNs - analysisNs) / 1e6 / n;
        state.counters["layout_ms"] = static_cast<double>(layoutNs) / 1e6 / n;
        state.counters["paint_ms"] = static_cast<double>(paintNs) / 1e6 / n;
        state.counters["analyses"] = analyses / n;
    }
};

// Changing the model on the ELISA demo: analysis, heat map, chart, fit
// summary, settings and drawer refreshed and painted.
void BM_AnalyzeModelChangeElisa(benchmark::State& state)
{
    AnalyzeRig rig(buildDemoWorkbooks().elisa);
    rig.run(state, "fourPL", "linear");
}
BENCHMARK(BM_AnalyzeModelChangeElisa)->Unit(benchmark::kMillisecond);

// The same on a 1536-well plate with 480 unknowns (closed-form models).
void BM_AnalyzeModelChange1536(benchmark::State& state)
{
    AnalyzeRig rig(bigPlateWorkbook());
    rig.run(state, "linear", "quadratic");
}
BENCHMARK(BM_AnalyzeModelChange1536)->Unit(benchmark::kMillisecond);

// The floor under both: the same window repainted whole with nothing changed.
void BM_AnalyzeRepaintOnly1536(benchmark::State& state)
{
    AnalyzeRig rig(bigPlateWorkbook());
    for (auto _ : state) {
        rig.window->repaint();
    }
}
BENCHMARK(BM_AnalyzeRepaintOnly1536)->Unit(benchmark::kMillisecond);

// The 1536-well unknowns table scrolled by one row per frame.
void BM_UnknownsTableScroll1536(benchmark::State& state)
{
    AnalyzeRig rig(bigPlateWorkbook());
    auto* panel = rig.window->findChild<ResultsPanel*>();
    for (QWidget* w = panel; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(panel->table()); // the table in sight in the drawer
            break;
        }
    }
    QScrollBar* bar = panel->table()->view()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 28) % std::max(1, bar->maximum());
        bar->setValue(value);
        panel->table()->repaint();
    }
}
BENCHMARK(BM_UnknownsTableScroll1536)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "2", 0);
    QApplication app(argc, argv);
    registerApplicationFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
