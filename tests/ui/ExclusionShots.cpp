// Screenshots of excluding a well with a reason, in both themes at
// 1280 × 800, for looking at by eye: the reason dialog over the Layout view,
// the Analyse view with the exclusion listed and the report's exclusions.
// Runs only when KESTRINE_SHOTS_DIR names a folder.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/LayoutEditor.h"
#include "store/QuantConfigStore.h"
#include "store/SelectionStore.h"
#include "store/WorkbookStore.h"
#include "store/ActivePlateAnalysis.h"
#include "ui/views/analyze/AnalyzeView.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"
#include "ui/platemap/PlateMap.h"
#include "ui/views/layout/LayoutCanvas.h"

#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kestrine::ui::test {
namespace {

TEST(ExclusionShots, BothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    // Skipping here, before a session or window is made, keeps an ordinary test run from writing
    // pictures.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    for (const char* theme : {"light", "dark"}) {
        SessionWindow app;
        // The record has to be in storage before showWindow, since the window takes its theme and
        // panel sizes from it when it is built.
        app.storage().setItem("kestrine:ui", std::string("{\"state\":{\"themeMode\":\"") + theme
                                                 + "\",\"inspectorWidth\":360,\"drawerHeight\":300,"
                                                   "\"drawerCollapsed\":false},\"version\":0}");
        WorkbookStore& workbooks = app.workbooks;
        QuantConfigStore& quantConfig = app.quantConfig;
        ActivePlateAnalysis& analysis = app.app.session().analysis;
        SelectionStore& selection = app.app.session().selection;
        app.showWindow(QStringLiteral("#/layout"), QSize(1280, 800), false, false);
        std::unique_ptr<AppWindow>& window = app.window;
        window->activateWindow();
        openWorkbook(workbooks, quantConfig, buildDemoWorkbooks().elisa);
        QApplication::processEvents();
        // The short wait runs pending events and repaints before the grab. Name and theme both go
        // into the file name, as in exclusion-dialog-dark.png, so the second theme does not
        // overwrite the first.
        const auto shot = [&](const char* name) {
            QTest::qWait(50);
            EXPECT_TRUE(window->grab().save(
                dir + QStringLiteral("/exclusion-%1-%2.png").arg(QString::fromUtf8(name), QString::fromUtf8(theme))));
        };

        // The dialog, asked by X over one unknown replicate.
        const int replicate = labelToIndex("A5", 96);
        // Wells count from 0 along the rows, so A5 is index 4.
        selection.click(replicate);
        auto* canvas = window->findChild<LayoutCanvas*>();
        ASSERT_TRUE(canvas);
        canvas->plateMap()->setFocus();
        pressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), canvas->plateMap());
        // The dialog opens with the focus in its own-words field, so the keys go to whatever has
        // the focus. Return in that field then excludes the well with the typed reason.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bubble seen after reading"));
        shot("dialog");
        pressKey(Qt::Key_Return);
        QApplication::processEvents();
        // The label is found by its accessible description, because its text changes with the
        // wells and reasons. If none is visible, the scrolling is skipped and the picture is still
        // taken.
        QWidget* note = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->accessibleDescription() == QStringLiteral("Exclusion reasons") && w->isVisible()) {
                note = w;
            }
        }
        if (note) {
            // Climbs from the label to the nearest scroll area around it, and stops there so that
            // outer areas stay put. The 40 keeps some space above or below the label.
            for (QWidget* up = note; up; up = up->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                    scroll->ensureWidgetVisible(note, 0, 40);
                    break;
                }
            }
        }
        shot("layout"); // the reason under the inspector's box

        // The Analyse view: the outlier taken by its button, both listed.
        window->navigator().navigateTo(ViewId::Analyze);
        QApplication::processEvents();
        // Keeps the last diagnosis that offers an action; those without one leave the choice as it
        // was. The text doubles as the accessible name by which the button is found.
        std::optional<std::string> action;
        for (const FitDiagnosis& d : analysis.state().outcome->result->diagnoses) {
            action = d.action ? d.action : action;
        }
        ASSERT_TRUE(action);
        // Taken before the click, because the offer disappears once its well is excluded.
        shot("analyse-offer");
        QTest::mouseClick(findNamed<QAbstractButton>(window.get(), QString::fromStdString(*action)), Qt::LeftButton);
        QApplication::processEvents();
        if (auto* view = window->findChild<AnalyzeView*>()) {
            for (QWidget* up = view->exclusions(); up; up = up->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                    scroll->ensureWidgetVisible(view->exclusions(), 0, 0);
                    break;
                }
            }
        }
        shot("analyse");
        // The arithmetic of the sample that lost a replicate, in the drawer.
        if (hasNamed<QAbstractButton>(window.get(), QStringLiteral("Show the arithmetic for Sample 1"))) {
            QTest::mouseClick(
                findNamed<QAbstractButton>(window.get(), QStringLiteral("Show the arithmetic for Sample 1")),
                Qt::LeftButton);
            QApplication::processEvents();
            // The arithmetic may be longer than the drawer, so each visible scroll area in it is
            // moved to its end.
            for (auto* scroll : window->frame()->drawer()->findChildren<QAbstractScrollArea*>()) {
                if (scroll->isVisible()) {
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                }
            }
            shot("trace");
        }

        // The report's exclusions and deviations, at the end of the page.
        window->navigator().navigateTo(ViewId::Report);
        QApplication::processEvents();
        QTest::qWait(50);
        // Hidden scroll areas are passed over, so just what is on show gets moved.
        for (auto* scroll : window->findChildren<QScrollArea*>()) {
            if (scroll->isVisible()) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            }
        }
        shot("report");
        // The window goes first and the queued events run while the session's stores still exist;
        // app itself ends with this pass, so the next theme starts from a fresh session.
        window.reset();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace kestrine::ui::test
