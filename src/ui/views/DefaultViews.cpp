// The content each view shows in this build: the views over the session's
// stores and services, and the component gallery.

#include "ui/app/AppServices.h"
#include "ui/app/Session.h"
#include "ui/platemap/WidgetGallery.h"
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

void registerDefaultViews(ViewRegistry& r)
{
    r.set(ViewId::Library, Slot::Main, [](ViewContext& c) -> QWidget* {
        return new LibraryView(c.services, c.session.actions, c.session.workbooks, c.navigator);
    });

    r.set(ViewId::Import, Slot::Main,
          [](ViewContext& c) -> QWidget* { return new ImportView(c.services, c.session.imports, c.navigator); });
    r.set(ViewId::Import, Slot::Inspector,
          [](ViewContext& c) -> QWidget* { return new ImportSummaryPanel(c.session.imports); });
    // Import has no drawer: the proposal takes the height.

    // Each view shows its own empty state while no plate is open.
    r.set(ViewId::Layout, Slot::Main, [](ViewContext& c) -> QWidget* {
        return new LayoutCanvas(c.session.workbooks, c.session.selection, c.session.layoutBrush);
    });
    r.set(ViewId::Layout, Slot::Inspector, [](ViewContext& c) -> QWidget* {
        Session& s = c.session;
        return new LayoutInspector({s.workbooks, s.selection, s.layoutBrush, s.templates}, c.services.dialogs,
                                   c.services.notices);
    });
    // The drawer shows the open plate's results on Layout too.
    r.set(ViewId::Layout, Slot::Drawer,
          [](ViewContext& c) -> QWidget* { return new ResultsPanel(c.session.analysis); });

    r.set(ViewId::Analyze, Slot::Main,
          [](ViewContext& c) -> QWidget* { return new AnalyzeView(c.session.analysis, c.session.workbooks); });
    r.set(ViewId::Analyze, Slot::Inspector, [](ViewContext& c) -> QWidget* {
        return new AnalysisSettingsPanel(c.session.analysis, c.session.quantConfig);
    });
    r.set(ViewId::Analyze, Slot::Drawer,
          [](ViewContext& c) -> QWidget* { return new ResultsPanel(c.session.analysis); });

    r.set(ViewId::Report, Slot::Main, [](ViewContext& c) -> QWidget* {
        return new ReportView(c.session.analysis, c.session.workbooks, c.services.notices);
    });

    r.set(ViewId::DevUi, Slot::Main, [](ViewContext&) -> QWidget* {
        auto* gallery = new GalleryView;
        gallery->addSection(QStringLiteral("Plate map and calibration chart"),
                            makePlateMapAndChartGallerySection(gallery));
        return gallery;
    });
}

} // namespace kestrine::ui
