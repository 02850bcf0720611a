// Screenshots of the views as a daily tool, for looking at by eye: the
// Analyse view with an unfolded trace and its fit summary, Layout with the
// results drawer and the role colours, the Report page and the empty
// Library, at a laptop's and a desktop's size, in both themes. Runs only
// when KESTRINE_SHOTS_DIR names a folder.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/views/results/UnfoldButton.h"

#include <QDir>
#include <QTest>

namespace kestrine::ui::test {
namespace {

// Takes 2 sizes × 2 themes × 5 views, 20 rounds in all, each with its own SessionWindow so that no
// state passes from one picture to the next. The images aren't compared with anything; the check
// on the main one is that it could be written.
TEST(DailyToolShots, EveryChangedViewAtTwoSizesInBothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        // Skipping returns from the test, so no path is ever built from an empty folder name.
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    // The shots below point into these workbooks, so they must live until the loops end.
    const DemoWorkbooks demos = buildDemoWorkbooks();
    struct Shot {
        const char* name;
        const char* route;
        // Null for the empty Library, which is shown with no workbook opened.
        const Workbook* workbook;
        // Runs on the finished window before the picture; left empty where nothing needs a click.
        std::function<void(QWidget*)> act;
    };
    // The button is looked up by its accessible text, which includes the sample's name, so each
    // demo workbook needs its own lambda.
    const auto unfold = [](QWidget* window) {
        if (auto* button = findNamed<UnfoldButton>(window, QStringLiteral("Show the arithmetic for Serum 1"))) {
            button->click();
        }
    };
    const auto unfoldElisa = [](QWidget* window) {
        if (auto* button = findNamed<UnfoldButton>(window, QStringLiteral("Show the arithmetic for Sample 1"))) {
            button->click();
        }
    };
    const std::vector<Shot> shots = {
        {"analyze-bca-trace", "#/analyze", &demos.bca, unfold},
        {"analyze-elisa-trace", "#/analyze", &demos.elisa, unfoldElisa},
        {"layout-bca", "#/layout", &demos.bca, {}},
        {"report-elisa", "#/report", &demos.elisa, {}},
        {"library-empty", "#/library", nullptr, {}},
    };
    for (QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        for (const char* theme : {"light", "dark"}) {
            for (const Shot& shot : shots) {
                SessionWindow app;
                // The theme is stored before the window is shown, so that it is there to be read
                // at start-up.
                app.storage().setItem("kestrine:ui", storedUiRecord(theme, 360, 300, false));
                if (shot.workbook) {
                    app.recorded.setStatus(WorkbookStatus{QString::fromStdString(shot.workbook->name),
                                                          QString::fromStdString(shot.workbook->plates.at(0).name),
                                                          96});
                }
                app.showWindow(QString::fromUtf8(shot.route), size, false,
                               false); // the workbook opens before any event
                // A reference to the session's own pointer, so the reset at the end of the round
                // destroys the real window.
                std::unique_ptr<AppWindow>& window = app.window;
                if (shot.workbook) {
                    openWorkbook(app.workbooks, app.quantConfig, *shot.workbook);
                }
                // Lets the view take in the opened workbook, so that the button exists by the time
                // it is looked for.
                QApplication::processEvents();
                if (shot.act) {
                    shot.act(window.get());
                }
                // Keeps the event loop running for 50 ms, so the click's effects are laid out
                // before the grab.
                QTest::qWait(50);
                // The suffix selects the format, and save returns false if the file can't be
                // written. A name comes out as daily-layout-bca-1280x800-light.png.
                EXPECT_TRUE(window->grab().save(dir
                                                + QStringLiteral("/daily-%1-%2x%3-%4.png")
                                                      .arg(QString::fromUtf8(shot.name))
                                                      .arg(size.width())
                                                      .arg(size.height())
                                                      .arg(QString::fromUtf8(theme))));
                // The drawer's and the fit summary's whole content, scrolled parts included.
                for (const char* part : {"Results panel", "Fit summary"}) {
                    // Takes the first visible widget with the name and stops, as a second match
                    // would overwrite the same file. Views without that part write no extra
                    // picture.
                    for (QWidget* w : window->findChildren<QWidget*>()) {
                        if (w->accessibleName() == QLatin1String(part) && w->isVisible()) {
                            // The space in the part's name becomes a hyphen, so "Fit summary"
                            // gives Fit-summary in the file name.
                            w->grab().save(
                                dir
                                + QStringLiteral("/daily-%1-%2-%3x%4-%5.png")
                                      .arg(QString::fromUtf8(shot.name),
                                           QString::fromUtf8(part).replace(QLatin1Char(' '), QLatin1Char('-')))
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(QString::fromUtf8(theme)));
                            break;
                        }
                    }
                }
                // The window is destroyed while the stores held by the session still exist, and
                // pending events are handled before the session itself goes.
                window.reset();
                QApplication::processEvents();
            }
        }
    }
}

} // namespace
} // namespace kestrine::ui::test
