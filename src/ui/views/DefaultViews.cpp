// The content each view shows in this build: empty states until the
// workbook store and the views' own work arrive, and the component gallery.

#include "ui/app/AppServices.h"
#include "ui/platemap/WidgetGallery.h"
#include "ui/views/EmptyState.h"
#include "ui/views/GalleryView.h"
#include "ui/views/LibraryView.h"
#include "ui/views/analyze/AnalysisSettingsPanel.h"
#include "ui/views/analyze/AnalyzeView.h"
#include "ui/views/results/ResultsPanel.h"
#include "ui/views/import/ImportSummaryPanel.h"
#include "ui/views/import/ImportView.h"
#include "ui/views/layout/LayoutCanvas.h"
#include "ui/views/layout/LayoutInspector.h"
#include "ui/views/report/ReportView.h"

namespace kestrine::ui {

namespace {

ViewFactory text(const char* message, bool faint = false)
{
    const QString content = QString::fromUtf8(message);
    return [content, faint](ViewContext&) -> QWidget* { return new EmptyState(content, nullptr, faint); };
}

ViewFactory panelText(const char* message)
{
    const QString content = QString::fromUtf8(message);
    return [content](ViewContext&) -> QWidget* { return makePanelText(content); };
}

} // namespace

void registerDefaultViews(ViewRegistry& r)
{
    r.set(ViewId::Library, Slot::Main, [](ViewContext& c) -> QWidget* { return new LibraryView(c); });

    r.set(ViewId::Import, Slot::Main, [](ViewContext& c) -> QWidget* {
        if (!c.services.imports) {
            return new EmptyState(QStringLiteral("Importing is not available here."));
        }
        return new ImportView(c);
    });
    const ViewFactory importInspectorEmpty =
        panelText("Context panel for the current selection. Empty until a plate is open.");
    r.set(ViewId::Import, Slot::Inspector, [importInspectorEmpty](ViewContext& c) -> QWidget* {
        return c.services.imports ? new ImportSummaryPanel(*c.services.imports) : importInspectorEmpty(c);
    });
    // Import has no drawer: the proposal takes the height.

    // The Layout view needs the workbook side; without it (some tests) it
    // keeps its empty state.
    auto layoutReady = [](const ViewContext& c) {
        const AppServices& s = c.services;
        return s.workbooks && s.selection && s.layoutBrush && s.templates;
    };
    const ViewFactory layoutEmpty =
        text("No plate open. Import a plate-reader file first — the layout you paint here attaches to it.");
    const ViewFactory layoutInspectorEmpty = panelText("Import a plate to start laying it out.");
    r.set(ViewId::Layout, Slot::Main, [=](ViewContext& c) -> QWidget* {
        return layoutReady(c) ? new LayoutCanvas(c) : layoutEmpty(c);
    });
    r.set(ViewId::Layout, Slot::Inspector, [=](ViewContext& c) -> QWidget* {
        return layoutReady(c) ? new LayoutInspector(c) : layoutInspectorEmpty(c);
    });
    // The drawer shows the open plate's results on Layout too, the text
    // only where there is nothing to analyse.
    const ViewFactory noAnalysis = panelText(
        "No analysis yet. Results, QC and the methods paragraph appear here once a plate has been analysed.");
    r.set(ViewId::Layout, Slot::Drawer, [noAnalysis](ViewContext& c) -> QWidget* {
        return c.services.analysis ? new ResultsPanel(*c.services.analysis) : noAnalysis(c);
    });

    // Without the workbook side (some tests) the Analyze view keeps its empty states.
    const ViewFactory noPlate = text("No plate open. Import and lay out a plate, then analyse it here.");
    r.set(ViewId::Analyze, Slot::Main, [noPlate](ViewContext& c) -> QWidget* {
        return c.services.analysis ? new AnalyzeView(*c.services.analysis, c.services.workbooks) : noPlate(c);
    });
    const ViewFactory noSettings = panelText("Import a plate to analyse it.");
    r.set(ViewId::Analyze, Slot::Inspector, [noSettings](ViewContext& c) -> QWidget* {
        if (c.services.analysis && c.services.quantConfig) {
            return new AnalysisSettingsPanel(*c.services.analysis, *c.services.quantConfig);
        }
        return noSettings(c);
    });
    const ViewFactory noResults = panelText("No plate open. Import and lay out a plate first.");
    r.set(ViewId::Analyze, Slot::Drawer, [noResults](ViewContext& c) -> QWidget* {
        return c.services.analysis ? new ResultsPanel(*c.services.analysis) : noResults(c);
    });

    r.set(ViewId::Report, Slot::Main, [](ViewContext& c) -> QWidget* { return new ReportView(c); });

    r.set(ViewId::DevUi, Slot::Main, [](ViewContext&) -> QWidget* {
        auto* gallery = new GalleryView;
        gallery->addSection(QStringLiteral("Plate map and calibration chart"),
                            makePlateMapAndChartGallerySection(gallery));
        return gallery;
    });
}

} // namespace kestrine::ui
