// The Analyse view of a QuantStudio export imported as it comes: the CT read
// and the line in log quantity are chosen, the model list offers the line by
// its name, and the fit summary names the amplification efficiency, readable
// on the bus. With KESTRINE_SHOTS_DIR set, the view is saved in both themes
// at 1280×800, once with the fit summary in sight and once with a sample's
// arithmetic unfolded.

#include "UiTestSupport.h"

#include "store/ImportStore.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"
#include "ui/views/results/UnfoldButton.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kestrine::ui::test {
namespace {

// The GAPDH export as an import makes it: its CT read and its own layout.
Workbook gapdhWorkbook()
{
    WorkbookStore workbooks;
    ImportStore store(workbooks);
    store.startWithFilePath(kestrine::test::fixturePath("exports/quantstudio/2019-04-25_124559-GAPDH.csv"));
    EXPECT_TRUE(store.confirm());
    return *workbooks.state().workbook;
}

struct QpcrApp : SessionWindow {
    explicit QpcrApp(const char* theme, bool drawerCollapsed = true)
    {
        storage().setItem("kestrine:ui", storedUiRecord(theme, 320, drawerCollapsed ? 220 : 440, drawerCollapsed));
        showWindow(QStringLiteral("#/analyze"), {1280, 800});
    }
};

const QString kEfficiency = QStringLiteral("Amplification efficiency");

TEST(QpcrAnalyzeView, TheCtReadOnTheLineInLogQuantityWithItsEfficiency)
{
    QpcrApp app("light");
    app.open(gapdhWorkbook());
    EXPECT_EQ(app.quantConfig.config().modelId, "logLinear");
    auto* read = findNamed<Select>(app.window.get(), QStringLiteral("Signal read"));
    ASSERT_NE(read, nullptr);
    auto* model = findNamed<Select>(app.window.get(), QStringLiteral("Curve model"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->value(), QStringLiteral("logLinear"));
    ASSERT_FALSE(model->options().empty());
    EXPECT_EQ(model->options().back().label, QStringLiteral("Linear (log concentration)"));

    QWidget* summary = findNamed(app.window.get(), QStringLiteral("Fit summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(showsText(summary, kEfficiency));
    EXPECT_TRUE(showsText(summary, QStringLiteral("80.0 %")));
    bool onBus = false;
    for (QLabel* label : summary->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("80.0 %")) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
            ASSERT_NE(face, nullptr);
            onBus = face->text(QAccessible::Name).contains(QStringLiteral("80.0 %"))
                    || face->text(QAccessible::Value).contains(QStringLiteral("80.0 %"));
        }
    }
    EXPECT_TRUE(onBus);

    // By keyboard to the straight line in the concentration itself: the
    // efficiency goes, as the line no longer is a qPCR standard curve.
    model->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(model->list() && model->list()->isVisible());
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(app.quantConfig.config().modelId, "linear");
    summary = findNamed(app.window.get(), QStringLiteral("Fit summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(showsText(summary, kEfficiency));
    // And back with End: the last model is the line in log concentration.
    model->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_End);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(app.quantConfig.config().modelId, "logLinear");
    EXPECT_TRUE(showsText(findNamed(app.window.get(), QStringLiteral("Fit summary")), kEfficiency));
}

TEST(QpcrAnalyzeView, ShotsInBothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    for (const char* theme : {"light", "dark"}) {
        QpcrApp app(theme);
        app.open(gapdhWorkbook());
        QTest::qWait(50);
        EXPECT_TRUE(
            app.window->grab().save(dir + QStringLiteral("/analyze-qpcr-%1.png").arg(QString::fromUtf8(theme))));
        QWidget* summary = findNamed(app.window.get(), QStringLiteral("Fit summary"));
        ASSERT_NE(summary, nullptr);
        for (QScrollArea* area : app.window->findChildren<QScrollArea*>()) {
            if (area->isAncestorOf(summary)) {
                area->ensureWidgetVisible(summary, 0, 24);
                area->horizontalScrollBar()->setValue(0);
            }
        }
        QTest::qWait(50);
        EXPECT_TRUE(app.window->grab().save(
            dir + QStringLiteral("/analyze-qpcr-summary-%1.png").arg(QString::fromUtf8(theme))));
        // The results drawer open, with the first sample's arithmetic.
        QpcrApp drawer(theme, false);
        drawer.open(gapdhWorkbook());
        QApplication::processEvents();
        auto* unfold = findNamed<UnfoldButton>(drawer.window.get(),
                                               QStringLiteral("Show the arithmetic for AiW001-2-IPSC"));
        ASSERT_NE(unfold, nullptr);
        unfold->click();
        QApplication::processEvents();
        for (QScrollArea* area : drawer.window->findChildren<QScrollArea*>()) {
            if (area->isAncestorOf(unfold)) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + 160); // the whole trace
            }
        }
        QTest::qWait(50);
        EXPECT_TRUE(drawer.window->grab().save(
            dir + QStringLiteral("/analyze-qpcr-trace-%1.png").arg(QString::fromUtf8(theme))));
    }
}

} // namespace
} // namespace kestrine::ui::test
