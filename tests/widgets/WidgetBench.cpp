// Repaint benchmarks of the drawn widgets, at device-pixel ratio 2
// (QT_SCALE_FACTOR=2 unless set otherwise) on the offscreen platform:
//   kestrine_bench_widgets --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "model/DemoWorkbooks.h"
#include "persistence/Autosave.h"
#include "persistence/KeyValueStorage.h"
#include "persistence/LibraryDatabase.h"
#include "store/QuantConfigStore.h"
#include "store/SelectionStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/AppNotices.h"
#include "ui/app/AppWindow.h"
#include "ui/app/QtFileDialogs.h"
#include "ui/app/WorkbookActions.h"
#include "ui/frame/Frame.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/platemap/PlateMap.h"
#include "ui/platemap/WidgetGallery.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kestrine;
using namespace kestrine::ui;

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

/// The window on a library of 500 demo-sized workbooks (one plate of 96
/// wells with its raw text each), all stored with distinct times.
struct LibraryRig {
    std::filesystem::path dir;
    std::unique_ptr<LibraryDatabase> library;
    ManualTimers timers;
    std::unique_ptr<AutosaveScheduler> autosave;
    WorkbookStore workbooks;
    QuantConfigStore quantConfig{workbooks};
    QtFileDialogs dialogs;
    AppNotices notices;
    std::unique_ptr<WorkbookActions> actions;
    std::unique_ptr<KeyValueStorage> storage = makeMemoryKeyValueStorage();
    ViewRegistry views;
    AppServices services;
    std::unique_ptr<AppWindow> window;

    LibraryRig()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrine-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        library = std::make_unique<LibraryDatabase>(dir / "kestrine.db");
        autosave = std::make_unique<AutosaveScheduler>(timers, libraryWriter(*library));
        Workbook base = buildDemoWorkbooks().bca;
        for (int i = 0; i < 500; ++i) {
            base.id = "wb-" + std::to_string(10000 + i);
            base.name = "Assay " + std::to_string(i);
            base.updatedAt = "2026-03-" + std::to_string(10 + i % 18) + "T00:00:00.000Z";
            library->putWorkbookRecord(base);
        }
        actions = std::make_unique<WorkbookActions>(notices, workbooks, quantConfig, *autosave, dialogs);
        registerDefaultViews(views);
        services.storage = storage.get();
        services.notices = &notices;
        services.actions = actions.get();
        services.views = &views;
        services.workbooks = &workbooks;
        services.quantConfig = &quantConfig;
        services.library = library.get();
        services.autosave = autosave.get();
        window = std::make_unique<AppWindow>(services, QStringLiteral("#/report"));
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
