// Renders the plate map (every format, both modes) and the calibration chart
// (log and linear axes, a non-converged fit, an excluded point) in the light
// and dark themes to PNG files for inspection by eye.
//
//   QT_QPA_PLATFORM=offscreen kestrine_widget_shots [output-folder]
// (QT_SCALE_FACTOR=2 gives device-pixel-ratio 2 shots.)

#include "store/SelectionStore.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/platemap/PlateMap.h"
#include "ui/platemap/WidgetGallery.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace kestrine;
using namespace kestrine::ui;

namespace {

// Output folder with no trailing slash. main sets it once, before the first shot, and save() and
// writePdf() build their paths from it.
QString g_out;

void save(QWidget& w, const QString& name)
{
    // Sizes the widget to its hint first, because the height-for-width step below takes the
    // resulting width as its input.
    w.adjustSize();
    if (w.hasHeightForWidth()) {
        w.resize(w.width(), w.heightForWidth(w.width())); // charts in a column
    }
    w.show();
    // Delivers the pending show, resize and layout events, so the grab sees the final geometry.
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    shot.save(path);
    std::printf("%s\n", path.toUtf8().constData());
}

/// A canvas-coloured frame around one widget.
struct Stage {
    // Held by value and parent of the widgets built on it, so they are destroyed along with the
    // Stage.
    QWidget frame;
    QVBoxLayout* layout;
    Stage()
    {
        frame.setAutoFillBackground(true);
        QPalette pal = frame.palette();
        // The colour is read once, at construction, so the theme must be set before a Stage is
        // built.
        pal.setColor(QPalette::Window, tok(Token::Canvas));
        frame.setPalette(pal);
        layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(16, 16, 16, 16);
    }
};

void shootMaps(const char* theme)
{
    for (PlateFormat format : plateFormats) {
        for (PlateMapMode mode : {PlateMapMode::Role, PlateMapMode::Heatmap}) {
            Stage stage;
            SelectionStore store;
            auto* map = new PlateMap(store, &stage.frame);
            map->setFormat(format);
            map->setMode(mode);
            // Only the 96-well role map uses the demo plate; the other combinations take a sample
            // layout for their format.
            map->setPlateLayout(format == 96 && mode == PlateMapMode::Role ? demoPlate(false).layout
                                                                           : sampleRoleLayout(format));
            map->setValues(sampleHeatValues(format));
            stage.layout->addWidget(map);
            // The map needs its laid-out size before the simulated input below, since the hover
            // point is computed from map->plate().
            stage.frame.adjustSize();
            stage.frame.show();
            QApplication::processEvents();
            // A selection, a keyboard-focused well and a hovered well.
            const int cols = plateDimensions(format).cols;
            store.click(cols + 1);
            // Indexes run along the rows. With 12 columns the two clicks are 13 and 40 and the
            // hover is 29. Small plates lack a fourth row, so they use nearby indexes instead: 2
            // rows of 3 columns give 4 and 5, where 3 * cols + 4 would be 13, past the last well.
            store.click(format >= 96 ? 3 * cols + 4 : cols + 2, {true, false});
            QTest::keyClick(map, Qt::Key_Right, Qt::ShiftModifier);
            const QPointF hover = wellCenter(format >= 96 ? 2 * cols + 5 : 1, map->plate());
            QTest::mouseMove(map, QPoint(1, 1)); // every window opens at the same place
            QTest::mouseMove(map, hover.toPoint());
            const QString name = QStringLiteral("map-%1-%2-%3")
                                     .arg(format)
                                     .arg(mode == PlateMapMode::Role ? QStringLiteral("role")
                                                                     : QStringLiteral("heatmap"))
                                     .arg(QLatin1String(theme));
            save(stage.frame, name);
        }
    }
}

void shootChart(const QuantResult& result, const QString& name, double width = kChartDefaultWidth)
{
    Stage stage;
    auto* chart = new CalibrationChart(&stage.frame);
    chart->setResult(result);
    // A fixed size keeps the layout and save() from resizing the chart. A width of 300 gives a
    // frame 332 wide, with the 16-pixel margin on both sides.
    chart->setFixedSize(static_cast<int>(width), chart->heightForWidth(static_cast<int>(width)));
    stage.layout->addWidget(chart);
    save(stage.frame, name);
}

void shootCharts(const char* theme)
{
    const QString t = QLatin1String(theme);
    const QuantResult bca = demoQuantResult(false);
    const QuantResult elisa = demoQuantResult(true);
    shootChart(bca, QStringLiteral("chart-bca-linear-") + t);
    shootChart(elisa, QStringLiteral("chart-elisa-log-") + t);

    // Works on a copy, because the narrow shot at the end still needs the unmodified result.
    QuantResult broken = elisa;
    broken.fit.converged = false;
    broken.fit.excludedPoints = {{3, "Weight for point 3 was excluded from the fit."}};
    shootChart(broken, QStringLiteral("chart-log-nonconverged-excluded-") + t);

    QuantResult linear = bca;
    linear.fit.converged = false;
    linear.fit.excludedPoints = {{1, "excluded"}};
    shootChart(linear, QStringLiteral("chart-linear-nonconverged-excluded-") + t);
    shootChart(elisa, QStringLiteral("chart-elisa-narrow-") + t, 300);
}

void shootGallery(const char* theme)
{
    Stage stage;
    // The extra 32 is the left and right margins, leaving 960 for the section itself.
    stage.frame.setFixedWidth(960 + 32);
    stage.layout->addWidget(makePlateMapAndChartGallerySection(&stage.frame));
    save(stage.frame, QStringLiteral("gallery-") + QLatin1String(theme));
}

/// The chart and a 96-well map through the shared painters into a PDF, the
/// way the report prints: vectors and real text.
void writePdf()
{
    QPdfWriter pdf(g_out + QStringLiteral("/widgets.pdf"));
    // Resolution and page size are set before the painter opens the first page.
    pdf.setResolution(1200);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    // Lets the drawing below use 96 units per inch. The factor is 1200 / 96 = 12.5, so the chart's
    // 520 units become 6500 dots, about 5.4 inches.
    p.scale(pdf.resolution() / 96.0, pdf.resolution() / 96.0);
    const ChartData chart = buildChartData(demoQuantResult(true), 520, 320);
    CalibrationChart::paint(p, QRectF(0, 0, 520, 320), chart, ChartColors::forMode(false));
    const PlateGeometry g = plateGeometry(96);
    const std::vector<std::optional<double>> values = sampleHeatValues(96);
    const auto wells = wellAppearances(96, PlateMapMode::Role, values, demoPlate(false).layout, heatmapRange(values));
    const std::vector<int> selected{13, 14};
    // Moves below the 320-unit chart with a gap of 40, in the scaled units.
    p.translate(0, 360);
    // The scene holds pointers to these locals, so they must outlive the call.
    paintVectorPlate(p, PlateScene{&g, &wells, &selected},
                     [](Token t, int pct) { return Theme::instance().color(t, pct); });
    // Finishes the document before its path is printed.
    p.end();
    std::printf("%s\n", (g_out + QStringLiteral("/widgets.pdf")).toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. This must precede QApplication,
    // which reads the variable when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    registerApplicationFonts();
    // Read after QApplication has removed Qt's own options from argc and argv, so argv[1] is the
    // first argument left over.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kestrine-shots");
    QDir().mkpath(g_out);
    for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        Theme::instance().setMode(mode);
        Theme::instance().apply();
        const char* name = mode == ThemeMode::Dark ? "dark" : "light";
        shootMaps(name);
        shootCharts(name);
        shootGallery(name);
        // Written once, while the light theme is active: the plate takes its colours from the
        // current Theme, and the file name carries no theme, so a dark pass would overwrite it.
        if (mode == ThemeMode::Light) {
            writePdf();
        }
    }
    return 0;
}
