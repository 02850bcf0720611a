// Excluding wells with a reason, driven as a user does: the X key, the
// plate map's menu and the inspector's box on the Layout view, the reason
// dialog by keyboard alone, and the Analyse view's one-step offer.

#include "LayoutViewFixture.h"

#include "analysis/ExclusionText.h"
#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/ActivePlateAnalysis.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/Select.h"
#include "ui/views/analyze/AnalyzeView.h"
#include "ui/views/layout/ExclusionReasonDialog.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace kestrine::ui::test {
namespace {

struct ExclusionReason : LayoutView {
    void openWithStandards()
    {
        open(96);
        workbooks.editLayout(
            [](Layout l) {
                for (int w : {0, 1, 2}) {
                    l.assignments[w] = WellSpec{"standard", std::string("STD1"), 100.0};
                }
                return l;
            },
            "Setup");
        selection.click(0);
        selection.click(1, {true, false});
        map()->setFocus();
        QApplication::processEvents();
    }
    ExclusionReasonDialog* dialog() const
    {
        for (auto* d : window->findChildren<ExclusionReasonDialog*>()) {
            if (d->isOpen()) {
                return d; // a closed one may wait for its deletion
            }
        }
        return nullptr;
    }
    /// A key on whatever has the focus, as the keyboard sends it.
    void key(Qt::Key k, const QString& text = {}) { pressKey(k, Qt::NoModifier, text); }
    const WellSpec& spec(int well) const { return layout().assignments.at(well); }
};

TEST_F(ExclusionReason, XAsksForAReasonAndTheKeyboardAloneChoosesOne)
{
    openWithStandards();
    pressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), map());
    ExclusionReasonDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(history().size(), 1u); // nothing excluded while the dialog asks
    // Every control has its name, and the reason list has the focus.
    for (const char* name : {"Exclusion reason", "Exclusion reason in your own words", "Exclude with this reason",
                             "Cancel exclusion", "Close"}) {
        EXPECT_TRUE(hasNamed(d, QString::fromUtf8(name))) << name;
    }
    // Typing starts in the own-words field, where Enter excludes at once;
    // the reasons are one Shift+Tab away.
    EXPECT_EQ(QApplication::focusWidget(), d->ownWords());
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d->presets());
    bool namesWells = false;
    for (QLabel* label : d->findChildren<QLabel*>()) {
        namesWells = namesWells || label->text().contains(QStringLiteral("Why are 2 wells left out"));
    }
    EXPECT_TRUE(namesWells);

    // Down opens the list on the current reason; two more down is "Outlier".
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(d->presets()->value(), QStringLiteral("outlier"));
    key(Qt::Key_Tab); // to the own-words field, where Enter excludes
    EXPECT_EQ(QApplication::focusWidget(), d->ownWords());
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(dialog());
    for (int w : {0, 1}) {
        EXPECT_TRUE(spec(w).excluded);
        ASSERT_TRUE(spec(w).exclusion);
        EXPECT_EQ(spec(w).exclusion->reason, "outlier");
        EXPECT_FALSE(spec(w).exclusion->at.empty());
    }
    EXPECT_FALSE(spec(2).excluded);
    EXPECT_EQ(lastLabel(), "Exclude wells");
    EXPECT_TRUE(named<Checkbox>(QStringLiteral("Exclude selected wells"))->isChecked());
    // The inspector shows the reasons under the box; on the bus they are the
    // label's name (its text), described as the reasons.
    QLabel* note = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->accessibleDescription() == QStringLiteral("Exclusion reasons") && label->isVisible()) {
            note = label;
        }
    }
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->accessibleName().isEmpty()); // so Qt names it by its text
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("A1 (outlier, ")));
    EXPECT_TRUE(note->text().contains(QStringLiteral(" UTC), A2 (outlier, ")));

    // X again on excluded wells includes them, reason and all; undo brings both back.
    pressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), map());
    EXPECT_FALSE(dialog());
    EXPECT_EQ(lastLabel(), "Include wells");
    EXPECT_FALSE(spec(0).excluded);
    EXPECT_FALSE(spec(0).exclusion);
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    EXPECT_EQ(spec(0).exclusion->reason, "outlier");
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    EXPECT_FALSE(spec(0).excluded);
    EXPECT_FALSE(spec(0).exclusion);
}

TEST_F(ExclusionReason, OwnWordsWinAndEscapeLeavesTheWellsAsTheyWere)
{
    openWithStandards();
    pressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), map());
    ASSERT_TRUE(dialog());
    key(Qt::Key_Escape);
    EXPECT_FALSE(dialog());
    EXPECT_FALSE(spec(0).excluded);
    EXPECT_EQ(history().size(), 1u);

    pressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), map());
    ASSERT_TRUE(dialog());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("  smudged   lid "));
    key(Qt::Key_Return);
    EXPECT_EQ(spec(0).exclusion->reason, "smudged lid");
}

TEST_F(ExclusionReason, TheInspectorBoxAsksTooAndCancellingLeavesItClear)
{
    openWithStandards();
    auto* box = named<Checkbox>(QStringLiteral("Exclude selected wells"));
    click(QStringLiteral("Exclude selected wells"));
    ASSERT_TRUE(dialog());
    click(QStringLiteral("Cancel exclusion"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(spec(0).excluded);

    click(QStringLiteral("Exclude selected wells"));
    ASSERT_TRUE(dialog());
    click(QStringLiteral("Exclude with this reason"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(spec(1).exclusion->reason, "pipetting error");
    click(QStringLiteral("Exclude selected wells")); // clearing asks nothing
    EXPECT_FALSE(dialog());
    EXPECT_EQ(lastLabel(), "Include wells");
}

TEST_F(ExclusionReason, ThePlateMapMenuOffersTheExclusion)
{
    openWithStandards();
    QString offered;
    QTimer::singleShot(0, [&offered] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            offered = menu->actions().value(0)->text();
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    // The menu key, as the keyboard sends it.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at("A1"), map()->mapToGlobal(at("A1")));
    QApplication::sendEvent(map(), &event);
    QApplication::processEvents();
    EXPECT_EQ(offered, QString::fromUtf8("Exclude from analysis\u2026"));
    ASSERT_TRUE(dialog());
    window->activateWindow(); // the closed menu hands the focus back
    QApplication::processEvents();
    key(Qt::Key_Return); // Enter excludes with the reason shown
    EXPECT_EQ(spec(0).exclusion->reason, "pipetting error");
}

struct AnalyseOffer : ::testing::Test {
    SessionWindow app;
    WorkbookStore& workbooks = app.workbooks;
    QuantConfigStore& quantConfig = app.quantConfig;
    ActivePlateAnalysis& analysis = app.app.session().analysis;
    std::unique_ptr<AppWindow>& window = app.window;

    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
    }
};

TEST_F(AnalyseOffer, TheOutlierIsExcludedInOneStepWithItsReasonAndUndoOffersItAgain)
{
    app.showWindow(QStringLiteral("#/analyze"), QSize(1280, 800), false, false);
    openWorkbook(workbooks, quantConfig, buildDemoWorkbooks().elisa);
    QApplication::processEvents();

    const QuantOutcome& outcome = *analysis.state().outcome;
    ASSERT_TRUE(outcome.result);
    const FitDiagnosis* outlier = nullptr;
    for (const FitDiagnosis& d : outcome.result->diagnoses) {
        outlier = d.action ? &d : outlier;
    }
    ASSERT_TRUE(outlier && outlier->well);
    const int well = *outlier->well;
    const QString action = QString::fromStdString(*outlier->action);
    auto* view = window->findChild<AnalyzeView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->exclusions()->isVisible());

    auto* button = findNamed<QAbstractButton>(window.get(), action);
    ASSERT_TRUE(button);
    // Reached by the keyboard: it takes the focus and Space presses it.
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), button);
    QApplication::processEvents();

    const Plate& plate = *activePlate(workbooks.state());
    const WellSpec& spec = plate.layout.assignments.at(well);
    EXPECT_TRUE(spec.excluded);
    ASSERT_TRUE(spec.exclusion);
    EXPECT_EQ(spec.exclusion->reason, "outlier");
    EXPECT_EQ(workbooks.state().undoStack.back()->label, action.toStdString());
    EXPECT_TRUE(view->exclusions()->isVisible());
    const QString label = QString::fromStdString(indexToLabel(well, plate.format));
    EXPECT_TRUE(showsText(view->exclusions(), label));
    EXPECT_TRUE(showsText(view->exclusions(), QString::fromStdString(exclusionDetail(*spec.exclusion))));
    EXPECT_FALSE(hasNamed<QAbstractButton>(window.get(), action)); // the outlier is gone from the fit

    workbooks.undoLayout();
    QApplication::processEvents();
    EXPECT_FALSE(activePlate(workbooks.state())->layout.assignments.at(well).excluded);
    EXPECT_FALSE(view->exclusions()->isVisible());
    EXPECT_TRUE(hasNamed<QAbstractButton>(window.get(), action));
}

} // namespace
} // namespace kestrine::ui::test
