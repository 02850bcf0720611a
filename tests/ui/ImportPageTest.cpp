// The Import page at a laptop's size: the notices fold into one line, the
// inspector says what the file holds, a file without a plate grid offers
// another, and leaving an unconfirmed proposal asks first. Driven by
// accessible names and keys.

#include "UiTestSupport.h"
#include "import/ImportTestGrids.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"
#include "ui/app/QtFileDialogs.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Dialog.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"
#include "ui/theme/Theme.h"
#include "ui/views/import/ImportSession.h"
#include "ui/views/import/ImportView.h"
#include "ui/views/import/ProposalPage.h"
#include "ui/views/import/RawGridView.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <deque>

namespace kestrine::ui::test {
namespace {

QString nonNumericExport()
{
    return QString::fromStdString(
        kestrine::test::fixturePath("exports/gen5/240411_172731_BNCH2345883_abs450_96well_non_numeric_values.txt")
            .string());
}

// A session window opened on the import page, with its own temporary folder and a queue of paths
// for the chooser. Tests put a path in `chosen` before they press a button that opens the chooser,
// then call `settle` so that the parse has ended and its result is on the page. `choose` does all
// of this for the first file.
struct ImportPage : SessionWindow {
    explicit ImportPage(QSize size = {1280, 800})
        : folder(QString::fromStdString(kestrine::test::makeTempDir("import-page").string()))
    {
        // Hooked up while the queue is still empty; the paths come later, from `choose` or from
        // the test itself.
        app.desktop.readerFiles = answersFrom(chosen);
        showWindow(QStringLiteral("#/import"), size);
    }
    QWidget* root() const { return window.get(); }
    Frame* frame() const { return window->frame(); }
    ImportKind kind() const { return imports.state().kind; }
    void settle()
    {
        // A parse that takes over 20 seconds is recorded as a failure, but the test goes on. The
        // second turn of the event loop picks up work queued during the first.
        EXPECT_TRUE(QTest::qWaitFor([this] { return imports.runningParses() == 0; }, 20000));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void choose(const QString& path)
    {
        // Queued before the click, because `click()` runs the button's handlers before it returns.
        chosen.push_back(path);
        QApplication::processEvents();
        auto* button = findNamed<QAbstractButton>(root(), QStringLiteral("Choose a file"));
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
    }
    QString write(const QString& name, const std::string& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        kestrine::test::writeFileBytes(path.toStdString(), bytes);
        return path;
    }
    ProposalPage* proposal() const { return root()->findChild<ProposalPage*>(); }
    /// The value shown beside `label` in the inspector.
    QString inspectorValue(const QString& label) const
    {
        // Relies on the order of the labels: a value is the label that directly follows its
        // caption. The bound `i + 1` keeps the last label from being taken as a caption, and
        // covers an inspector with no labels.
        const QList<QLabel*> labels = frame()->inspector()->findChildren<QLabel*>();
        for (int i = 0; i + 1 < labels.size(); ++i) {
            if (labels[i]->isVisible() && labels[i]->text() == label) {
                // Zero-width spaces are taken out so that a value compares equal to plain text,
                // such as the long file name below.
                return labels[i + 1]->text().remove(QChar(0x200B));
            }
        }
        // A missing or hidden caption gives an empty string, so a comparison with an expected
        // value fails rather than crashes.
        return {};
    }
    /// Saves the window in both themes when KESTRINE_SHOTS_DIR is set.
    void shoot(const QString& name)
    {
        const QString shots = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
        if (shots.isEmpty()) {
            return;
        }
        for (bool dark : {false, true}) {
            Theme::instance().setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            Theme::instance().apply();
            QApplication::processEvents();
            // The window's size is part of the name, so runs at two sizes do not overwrite each
            // other: "folded" at 1280 by 800 gives importpage-folded-1280x800-light.png and its
            // dark twin.
            window->grab().save(QStringLiteral("%1/importpage-%2-%3x%4-%5.png")
                                    .arg(shots, name)
                                    .arg(window->width())
                                    .arg(window->height())
                                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        // The theme is shared through `Theme::instance()`, so it is put back to the system mode
        // for whatever runs next.
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().apply();
        QApplication::processEvents();
    }

    AppNotices& notices = app.notices;
    ImportSession& imports = app.session().imports;
    QString folder;
    std::deque<QString> chosen;
};

TEST(ImportPage, NoticesFoldIntoOneLineAndTheGridPreviewAndReadsFitALaptop)
{
    // The same checks run at a laptop's size and a larger one, each in a new window.
    for (QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        ImportPage app(size);
        app.choose(nonNumericExport());
        ASSERT_EQ(app.kind(), ImportKind::Proposal);
        // No drawer on Import; the inspector says what the file holds.
        EXPECT_FALSE(app.frame()->drawer()->isVisible());
        EXPECT_EQ(app.inspectorValue(QStringLiteral("File")),
                  QStringLiteral("240411_172731_BNCH2345883_abs450_96well_non_numeric_values.txt"));
        EXPECT_EQ(app.inspectorValue(QStringLiteral("Instrument")), QStringLiteral("BioTek Gen5"));
        EXPECT_EQ(app.inspectorValue(QStringLiteral("Plate format")), QStringLiteral("96-well"));
        EXPECT_EQ(app.inspectorValue(QStringLiteral("Reads")), QStringLiteral("1 of 1 selected"));

        // Folded: one line, and the grid, the preview and the reads in sight.
        QAbstractButton* toggle = nullptr;
        for (auto* button : app.root()->findChildren<QAbstractButton*>()) {
            // Matched by a part of its accessible name, so the rest of the wording may change.
            // Hidden buttons are passed over.
            if (button->isVisible() && button->accessibleName().contains(QStringLiteral("about this file"))) {
                toggle = button;
            }
        }
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(app.proposal()->noticesExpanded());
        for (auto* callout : app.proposal()->findChildren<Callout*>()) {
            // Folding may leave warnings in sight; a visible callout of another tone fails.
            EXPECT_FALSE(callout->isVisible() && callout->tone() != Tone::Warn) << callout->message().toStdString();
        }
        QWidget* grid = app.proposal()->rawGrid();
        QWidget* reads = findNamed(app.root(), QStringLiteral("Preview and reads"));
        ASSERT_TRUE(grid && reads);
        const QRect main = app.frame()->mainRect();
        for (QWidget* part : {grid, reads}) {
            // The part's corner is mapped into the frame's coordinates, those of `mainRect`, so
            // the two bottoms can be compared. A part that runs below the main area would need
            // scrolling, and one under 240 pixels high is too low to count as in sight.
            const QRect r(part->mapTo(app.frame(), QPoint(0, 0)), part->size());
            EXPECT_LE(r.bottom(), main.bottom()) << part->accessibleName().toStdString();
            EXPECT_GE(r.height(), 240) << part->accessibleName().toStdString();
        }
        app.shoot(QStringLiteral("folded"));

        // Unfolded by the keyboard: Space on the focused line.
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_TRUE(app.proposal()->noticesExpanded());
        int shown = 0;
        for (auto* callout : app.proposal()->findChildren<Callout*>()) {
            // `findChildren` returns hidden callouts too, so only the visible ones are counted.
            shown += callout->isVisible() ? 1 : 0;
        }
        EXPECT_GE(shown, 1);
        app.shoot(QStringLiteral("unfolded"));
        // The focus is still on the line, and a second Space folds the notices again.
        QTest::keyClick(toggle, Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_FALSE(app.proposal()->noticesExpanded());
    }
}

TEST(ImportPage, AFileWithoutAPlateGridOffersAnother)
{
    ImportPage app;
    // Two lines of prose: the parse still ends in a proposal, but one with no plate to confirm.
    const QString empty = app.write(QStringLiteral("notes.txt"), "Operator: J. Doe\nNo data today\n");
    const QString plate = app.write(QStringLiteral("plate.csv"), kestrine::test::matrixText(12, "ABCDEFGH"));
    app.choose(empty);
    ASSERT_EQ(app.kind(), ImportKind::Proposal);
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("No plate grid was found in notes.txt.")));
    EXPECT_FALSE(findNamed<QAbstractButton>(app.root(), QStringLiteral("Confirm and create plate"))->isEnabled());
    // Nothing else to show: the notices stand unfolded.
    EXPECT_TRUE(app.proposal()->noticesExpanded());
    EXPECT_TRUE(hasNamed<Callout>(app.root(), QStringLiteral("No plate grid was found in this file.")));
    app.shoot(QStringLiteral("no-grid"));

    // Queued by hand because `choose` looks for "Choose a file", and this page offers the chooser
    // under another name.
    app.chosen.push_back(plate);
    auto* another = findNamed<QAbstractButton>(app.root(), QStringLiteral("Choose another file"));
    ASSERT_NE(another, nullptr);
    another->setFocus();
    QTest::keyClick(another, Qt::Key_Space);
    QApplication::processEvents(); // the chooser runs once the page has gone
    app.settle();
    ASSERT_EQ(app.kind(), ImportKind::Proposal);
    // Rows 1 to 9 are the line of column numbers and the eight lettered rows A to H.
    EXPECT_TRUE(
        showsText(app.root(), QStringLiteral("Found a 96-well plate with 1 read at rows 1\u20139 of plate.csv.")));
    EXPECT_TRUE(findNamed<QAbstractButton>(app.root(), QStringLiteral("Confirm and create plate"))->isEnabled());
    EXPECT_FALSE(hasNamed(app.root(), QStringLiteral("Choose another file")));
}

TEST(ImportPage, LeavingAnUnconfirmedProposalAsksFirst)
{
    ImportPage app;
    app.choose(app.write(QStringLiteral("plate.csv"), kestrine::test::matrixText(12, "ABCDEFGH")));
    ASSERT_EQ(app.kind(), ImportKind::Proposal);

    // Asked, and Escape stays.
    app.window->navigator().navigateTo(ViewId::Library);
    QApplication::processEvents();
    // Navigation is held back: the view stays on Import until the question is answered.
    EXPECT_EQ(app.frame()->currentView(), ViewId::Import);
    ImportView* view = app.root()->findChild<ImportView*>();
    ASSERT_TRUE(view && view->leaveDialog());
    EXPECT_TRUE(view->leaveDialog()->isOpen());
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("Leave the import?")));
    app.shoot(QStringLiteral("leave-asks"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(view->leaveDialog()->isOpen());
    // Escape closes the question alone and leaves the proposal as it was.
    EXPECT_EQ(app.kind(), ImportKind::Proposal);

    // "Stay on Import" has the focus; Enter on "Discard and leave" goes.
    app.window->navigator().navigateTo(ViewId::Layout);
    QApplication::processEvents();
    // The focus starts on the choice that loses nothing, so a key pressed without thought keeps
    // the proposal.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Stay on Import"));
    auto* leave = findNamed<QAbstractButton>(app.root(), QStringLiteral("Discard and leave"));
    ASSERT_NE(leave, nullptr);
    leave->setFocus();
    QTest::keyClick(leave, Qt::Key_Space);
    // `processEvents` does not carry out deferred deletions, so they are sent explicitly to let
    // widgets released with `deleteLater` go before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(app.frame()->currentView(), ViewId::Layout);
    // Leaving drops the proposal as well as the page, which is why the next visit to Import can be
    // left without a question.
    EXPECT_EQ(app.kind(), ImportKind::Idle);

    // Without a proposal nothing asks.
    app.window->navigator().navigateTo(ViewId::Import);
    QApplication::processEvents();
    app.window->navigator().navigateTo(ViewId::Library);
    QApplication::processEvents();
    EXPECT_EQ(app.frame()->currentView(), ViewId::Library);
}

TEST(FileDialogs, StartInAFolderThatExistsAndAreTitledForTheirFiles)
{
    // Holds on whatever machine runs the test, since it asks only that the folder exists, not
    // which one it is.
    EXPECT_TRUE(QFileInfo(existingStartFolder()).isDir());
    EXPECT_EQ(fileDialogTitle(false, kWorkbookFileType), QStringLiteral("Open workbook"));
    EXPECT_EQ(fileDialogTitle(true, kWorkbookFileType), QStringLiteral("Save workbook"));
    // The flag picks the verb, false for opening and true for saving. The type's name follows with
    // a small first letter, so "Layout file" becomes "Open layout file".
    EXPECT_EQ(fileDialogTitle(false, FileType{"Layout file", "text/csv", ".csv"}), QStringLiteral("Open layout file"));
}

} // namespace
} // namespace kestrine::ui::test
