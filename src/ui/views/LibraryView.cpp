/*
 * Builds the library page once in the constructor and afterwards keeps it current by showing,
 * hiding and refilling the same widgets. A list read runs from scheduleRead() to readList(), which
 * copies the database records into m_records, hands entries made from them to the model and lets
 * showListState() choose what is visible. Requests from the list arrive as row numbers and are
 * turned into workbook ids through the model before anything is opened or deleted. Outcomes end in
 * one of two ways: a switch to the Analyze view, or a sentence in m_message. Where a dialog or a
 * save may outlast the view, a QPointer is tested before any member is touched again.
 */
#include "ui/views/LibraryView.h"

#include "persistence/Autosave.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/LibraryListing.h"
#include "persistence/LibraryRecovery.h"
#include "store/WorkbookStore.h"
#include "ui/app/AppActions.h"
#include "persistence/FileDialogs.h"
#include "ui/app/Desktop.h"
#include "ui/app/Route.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/library/LibraryCards.h"
#include "ui/views/library/LibraryEntryRow.h"
#include "ui/views/library/LibraryList.h"
#include "ui/views/library/LibraryListModel.h"
#include "util/Error.h"

#include <QDir>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrine::ui {

// The model is created in the initialiser list because the LibraryList built further down takes a
// reference to it. The calls at the end need every widget to exist, so new widgets belong above
// them.
LibraryView::LibraryView(AppServices& services, AppActions& actions, const WorkbookStore& workbooks,
                         Navigator& navigator, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_actions(actions)
    , m_workbooks(workbooks)
    , m_navigator(navigator)
    , m_model(new LibraryListModel(this))
{
    setAccessibleName(QStringLiteral("Library"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 32, 24, 32);
    auto* columnBox = new QWidget(this);
    columnBox->setMaximumWidth(768); // 48 rem
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    columnBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column takes up to its 48 rem and sits in the middle.
    outer->addStretch(1);
    // The factor of 1000 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum; what is left over is then shared equally by the two stretches. In a
    // view 1200 px wide, 1152 remain inside the margins: 768 for the column and about 192 on each
    // side.
    outer->addWidget(columnBox, 1000);
    outer->addStretch(1);

    column->addWidget(makeHeading(QStringLiteral("Library"), columnBox, TextSize::Xl));
    m_openNow = new OpenNowCard(columnBox);
    column->addWidget(m_openNow);
    m_kept = new Callout(Tone::Warn, QString(), columnBox, QStringLiteral("The library file could not be read"));
    auto* readBack = new Button(QStringLiteral("Read the workbooks back"), m_kept, ButtonVariant::Primary,
                                ControlSize::Sm);
    auto* openFolder = new Button(QStringLiteral("Open the folder"), m_kept, ButtonVariant::Secondary, ControlSize::Sm);
    auto* dismissKept = new Button(QStringLiteral("Dismiss"), m_kept, ButtonVariant::Ghost, ControlSize::Sm);
    readBack->setAccessibleName(readBack->text());
    openFolder->setAccessibleName(openFolder->text());
    dismissKept->setAccessibleName(dismissKept->text());
    m_kept->addAction(readBack);
    m_kept->addAction(openFolder);
    m_kept->addAction(dismissKept);
    // These two are kept as members because showKeptFile() hides the first after an attempt and
    // readKeptFileBack() moves the focus to the second.
    m_readBack = readBack;
    m_openFolder = openFolder;
    connect(readBack, &QAbstractButton::clicked, this, &LibraryView::readKeptFileBack);
    connect(openFolder, &QAbstractButton::clicked, this, &LibraryView::openKeptFileFolder);
    // Nothing is hidden here. The callout follows the library's health record: the subscription
    // below runs showKeptFile(), which hides it once no kept file is reported.
    connect(dismissKept, &QAbstractButton::clicked, this, [this] {
        if (LibraryDatabase* library = m_services.library) {
            library->dismissNotice();
        }
    });
    column->addWidget(m_kept);
    column->addSpacing(8);
    column->addWidget(
        new TextLabel(QStringLiteral("On this computer"), columnBox, TextSize::Base, Token::Ink, kWeightSemibold));
    m_loading = new TextLabel(QStringLiteral("Loading…"), columnBox, TextSize::Sm, Token::InkMuted);
    column->addWidget(m_loading);
    m_empty = new TextLabel(QStringLiteral("Nothing saved yet. Open a demo or drop a plate-reader file anywhere on "
                                           "this window — your work is kept on this computer automatically."),
                            columnBox, TextSize::Sm, Token::InkMuted);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_list = new LibraryList(*m_model, columnBox);
    column->addWidget(m_list);
    m_message = new Callout(Tone::Info, QString(), columnBox);
    column->addWidget(m_message);
    column->addSpacing(12);

    m_cards = new QGridLayout;
    m_cards->setHorizontalSpacing(12);
    m_cards->setVerticalSpacing(12);
    // Captures by reference, which holds because it is called only while the constructor runs. The
    // cards are just collected here; placeCards() puts them into the grid.
    auto addCard = [&](IconName icon, const QString& title, const QString& subtitle, std::function<void()> run) {
        auto* card = new WayInCard(icon, title, subtitle, columnBox);
        connect(card, &QAbstractButton::clicked, this, std::move(run));
        m_cardWidgets.push_back(card);
    };
    addCard(IconName::Flask, QStringLiteral("Demo — BCA"), QStringLiteral("Protein assay, linear calibration"),
            [this] { openDemo(DemoId::Bca); });
    addCard(IconName::Flask, QStringLiteral("Demo — ELISA"), QStringLiteral("4PL, with a failing standard to see QC"),
            [this] { openDemo(DemoId::Elisa); });
    addCard(IconName::FolderOpen, QStringLiteral("Open .kestrine"), QStringLiteral("A saved workbook"),
            [this] { openFromDialog(); });
    addCard(IconName::Upload, QStringLiteral("Import a reader file"),
            QStringLiteral("CSV, TSV, XLSX from your instrument"), [this] { m_navigator.navigateTo(ViewId::Import); });
    column->addLayout(m_cards);
    column->addStretch(1);

    connect(m_openNow->openButton(), &QAbstractButton::clicked, this,
            [this] { m_navigator.navigateTo(ViewId::Analyze); });
    connect(m_openNow->saveButton(), &QAbstractButton::clicked, this, &LibraryView::save);
    connect(m_list, &LibraryList::openRequested, this, &LibraryView::openEntry);
    connect(m_list, &LibraryList::deleteRequested, this, &LibraryView::askToDelete);
    connect(m_list, &LibraryList::confirmRequested, this, &LibraryView::deleteEntry);
    connect(m_list, &LibraryList::cancelRequested, this, &LibraryView::withdrawConfirmation);

    // The list is read again whenever the open workbook changes and whenever
    // a write into the library completes (an autosave lands 400 ms later).
    connect(&m_actions, &AppActions::workbookChanged, this, [this] {
        // The card is refreshed at once but the list read is only queued. The signal can arrive
        // while openEntry() is still handing over an element of m_records, and an immediate
        // readList() would clear that vector under the call.
        refreshOpenNow();
        scheduleRead();
    });
    if (LibraryDatabase* library = m_services.library) {
        // The count is noted before subscribing, so it is the baseline for later notifications. A
        // health change that leaves the count alone updates the kept-file callout without reading
        // the list again.
        m_libraryChanges = library->health().changes;
        m_libraryHealth = library->subscribeHealth([this](const LibraryHealth& now, const LibraryHealth&) {
            if (now.changes != m_libraryChanges) {
                m_libraryChanges = now.changes;
                scheduleRead();
            }
            showKeptFile();
        });
    }

    clearMessage();
    showKeptFile();
    refreshOpenNow();
    // m_read is still false, so this shows the loading line until the queued read has run.
    showListState();
    placeCards();
    scheduleRead();
}

LibraryView::~LibraryView() = default;

void LibraryView::scheduleRead()
{
    // A read already queued will pick up this change too, since it fetches the whole list when it
    // runs.
    if (m_readScheduled) {
        return;
    }
    m_readScheduled = true;
    // After this paint: "Loading…" shows first, and a burst of changes costs
    // one read. A view left meanwhile is gone and reads nothing.
    QTimer::singleShot(0, this, [this] {
        // A direct readList() in the meantime clears the flag, and the queued call then has
        // nothing left to do.
        if (m_readScheduled) {
            readList();
        }
    });
}

void LibraryView::readList()
{
    m_readScheduled = false;
    std::string failure;
    std::optional<std::string> unlisted;
    // Cleared before the attempt, so a failed read leaves an empty list instead of rows from an
    // earlier one. With no library at all the list is likewise empty, but no message is shown.
    m_records.clear();
    if (LibraryDatabase* library = m_services.library) {
        try {
            m_records = library->listWorkbookRecords();
            // Asked straight after the listing, because the skipped rows it reports are those of
            // the last listing.
            unlisted = unlistedRecordsSentence(library->skippedRowsInLastListing());
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    std::optional<std::string> openId;
    if (m_workbooks.state().workbook) {
        openId = m_workbooks.state().workbook->id;
    }
    m_model->setEntries(libraryEntries(m_records, openId));
    // Set after a failure as well, so the loading line goes away and the warning below explains
    // the empty list.
    m_read = true;
    showListState();
    // A clean read leaves the message alone, so "Saved." survives the re-read that a completed
    // library write triggers.
    if (!failure.empty()) {
        showMessage(Tone::Warn, QStringLiteral("The workbooks kept on this computer could not be read. %1")
                                    .arg(QString::fromStdString(failure)));
    } else if (unlisted) {
        showMessage(Tone::Warn, QString::fromStdString(*unlisted));
    }
}

void LibraryView::showKeptFile()
{
    const LibraryDatabase* library = m_services.library;
    // The conditional yields a temporary optional, whose lifetime the reference extends to the end
    // of the function. It is therefore a copy, not a view into the health record.
    const auto& kept = library ? library->health().keptFile : std::nullopt;
    m_kept->setVisible(kept.has_value());
    if (!kept) {
        // Forgetting the outcome with the notice means that a file set aside later is offered for
        // reading back afresh.
        m_keptOutcome.clear();
        return;
    }
    const QString name = QString::fromStdU16String(kept->filename().u16string());
    const QString folder = QDir::toNativeSeparators(QString::fromStdU16String(kept->parent_path().u16string()));
    QString text =
        QStringLiteral("It is kept as %1 in the folder %2, and a new, empty library was started.").arg(name, folder);
    // The outcome text doubles as the record of an attempt. While it is empty the offer and its
    // button show; afterwards, whether the attempt worked or failed, its sentence replaces the
    // offer and the button is hidden.
    if (m_keptOutcome.isEmpty()) {
        text += QStringLiteral(" The workbooks in the kept file can be read back into the library.");
    } else {
        text += QLatin1Char(' ') + m_keptOutcome;
    }
    m_kept->setMessage(text); // the callout's name is its title, its description the message
    m_readBack->setVisible(m_keptOutcome.isEmpty());
}

void LibraryView::readKeptFileBack()
{
    LibraryDatabase* library = m_services.library;
    if (!library || !library->health().keptFile) {
        return;
    }
    // Taken by value, so the path stays valid if the health record changes during the recovery.
    const std::filesystem::path kept = *library->health().keptFile;
    // Noted before showKeptFile() hides the button, since a hidden widget loses the focus.
    const bool hadFocus = m_readBack->hasFocus();
    try {
        // The outcome is stored before the file is marked as handled, so a health notification set
        // off by the marking already finds the sentence. If the recovery throws, the marking is
        // skipped and the error text becomes the outcome.
        m_keptOutcome = QString::fromStdString(recoverWorkbooks(*library, kept).sentence);
        library->markKeptFileHandled();
    } catch (const std::exception& error) {
        m_keptOutcome = QString::fromUtf8(error.what());
    }
    // Called directly so that the outcome also appears when no health notification follows, as may
    // happen after a failure.
    showKeptFile();
    if (hadFocus) {
        m_openFolder->setFocus(Qt::OtherFocusReason); // the pressed button is gone
    }
    readList();
}

void LibraryView::openKeptFileFolder()
{
    const LibraryDatabase* library = m_services.library;
    if (!library || !library->health().keptFile) {
        return;
    }
    const QString folder = QString::fromStdU16String(library->health().keptFile->parent_path().u16string());
    // The desktop gets the path with Qt's forward slashes; native separators are used just for the
    // text people read.
    if (!m_services.desktop.showFolder(folder)) {
        showMessage(Tone::Warn,
                    QStringLiteral("The folder %1 could not be shown.").arg(QDir::toNativeSeparators(folder)));
    }
}

void LibraryView::showListState()
{
    // Exactly one of the three widgets is visible: loading before the first read, then either the
    // empty text or the list. A finished read with 0 rows gives the empty text.
    const bool any = m_model->rowCount() > 0;
    m_loading->setVisible(!m_read);
    m_empty->setVisible(m_read && !any);
    m_list->setVisible(m_read && any);
}

void LibraryView::refreshOpenNow()
{
    // Holding the shared pointer keeps the workbook alive while its name and summary are read,
    // even if the store moves on to another.
    const std::shared_ptr<const Workbook> open = m_workbooks.state().workbook;
    m_openNow->setVisible(open != nullptr);
    if (open) {
        m_openNow->setWorkbook(QString::fromStdString(open->name), QString::fromStdString(workbookSummaryLine(*open)));
    }
}

void LibraryView::showMessage(Tone tone, const QString& text)
{
    m_message->setTone(tone);
    m_message->setMessage(text);
    m_message->setAccessibleName(text);
    m_message->setVisible(true);
    // Below a long list the message would go unseen: bring it into sight.
    QTimer::singleShot(0, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(m_message, 0, 24);
                return;
            }
        }
    });
}

void LibraryView::clearMessage()
{
    m_message->setMessage(QString());
    m_message->setVisible(false);
}

void LibraryView::openDemo(DemoId demo)
{
    // When the demo is not opened the view stays as it is, with no message from here.
    if (m_actions.openDemo(demo)) {
        m_navigator.navigateTo(ViewId::Analyze);
    }
}

void LibraryView::openFromDialog()
{
    clearMessage();
    // Becomes null if the view is destroyed before the call returns; from then on no member may be
    // used.
    QPointer<LibraryView> self(this);
    // With FailureReport::Caller the failure comes back in the result, and finishOpen() shows it
    // in this view.
    const OpenResult result = m_actions.openWorkbookFromDialog(FailureReport::Caller);
    if (!self) {
        return;
    }
    if (result.kind == OpenResult::Kind::NothingChosen) {
        // A cancelled dialog ends it; the plain chooser stands in only for
        // a host without an open dialog, never as a second dialog.
        if (!m_services.dialogs.hasOpenDialog()) {
            openFromChooser();
        }
        return;
    }
    finishOpen(result);
}

void LibraryView::openFromChooser()
{
    QPointer<LibraryView> self(this);
    const std::optional<QString> file = m_services.desktop.chooseWorkbookFile(window());
    // An empty choice means the chooser was cancelled, which ends quietly like a cancelled dialog.
    if (!self || !file) {
        return;
    }
    const OpenResult result = m_actions.openWorkbookFile(*file, FailureReport::Caller);
    if (self) {
        finishOpen(result);
    }
}

void LibraryView::finishOpen(const OpenResult& result)
{
    // A result of NothingChosen matches neither branch and leaves the view unchanged.
    if (result.opened()) {
        // Integrity warnings are the window's notice, which Analyse shows too.
        m_navigator.navigateTo(ViewId::Analyze);
    } else if (result.kind == OpenResult::Kind::Failed) {
        showMessage(Tone::Warn,
                    result.failure.isEmpty() ? QStringLiteral("Could not open that file.") : result.failure);
    }
}

void LibraryView::openEntry(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const std::string& id = m_model->entry(row).id;
    // Matched by id, so the entries need not be in the same order as m_records. An entry without a
    // matching record opens nothing.
    auto record = std::find_if(m_records.begin(), m_records.end(), [&](const Workbook& w) { return w.id == id; });
    if (record != m_records.end() && m_actions.openStoredWorkbook(*record)) {
        m_navigator.navigateTo(ViewId::Analyze);
    }
}

void LibraryView::askToDelete(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // The confirmation is tied to the workbook's id, not to its row number, which a new read of
    // the list could shift.
    m_model->setConfirming(m_model->entry(row).id);
    // The safe choice takes the keyboard focus.
    if (LibraryEntryRow* widget = m_list->rowWidget(row)) {
        widget->cancelButton()->setFocus(Qt::OtherFocusReason);
    }
}

void LibraryView::withdrawConfirmation(int row)
{
    m_model->setConfirming(std::nullopt);
    if (LibraryEntryRow* widget = m_list->rowWidget(row)) {
        // Returns the focus to the button that began the question, so keyboard use carries on in
        // the same row.
        widget->deleteButton()->setFocus(Qt::OtherFocusReason);
    }
}

void LibraryView::deleteEntry(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // A copy, because the entry it comes from belongs to the model, which is changed on the next
    // line and again by the read at the end.
    const std::string id = m_model->entry(row).id;
    // Withdrawn before the attempt, so a failed deletion also leaves the row in its ordinary
    // state.
    m_model->setConfirming(std::nullopt);
    LibraryDatabase* library = m_services.library;
    try {
        if (!library) {
            // Sends the case of no library to the general handler below, which shows the plain
            // sentence without this text.
            throw std::runtime_error("no library");
        }
        deleteWorkbookFromLibrary(*library, m_services.autosave, id);
    } catch (const Error& error) {
        // The library's own sentence says why.
        showMessage(Tone::Warn,
                    QStringLiteral("Could not delete that workbook. %1").arg(QString::fromUtf8(error.what())));
        return;
    } catch (const std::exception&) {
        showMessage(Tone::Warn, QStringLiteral("Could not delete that workbook."));
        return;
    }
    // The focus moves to the list itself before the read, because the row that held it is about to
    // go.
    m_list->setFocus(Qt::OtherFocusReason);
    readList();
}

void LibraryView::save()
{
    QPointer<LibraryView> self(this);
    const SaveResult result = m_actions.saveWorkbook(false);
    if (!self) {
        return;
    }
    // Other results, such as a cancelled save, add no message here.
    if (result == SaveResult::SavedToFile) {
        showMessage(Tone::Info, QStringLiteral("Saved."));
    } else if (result == SaveResult::Downloaded) {
        showMessage(Tone::Info, QStringLiteral("Downloaded (.kestrine)."));
    }
}

void LibraryView::placeCards()
{
    // Two columns once the window is at least 40 rem (640 px) wide.
    const int columns = window()->width() >= 640 ? 2 : 1;
    // Every resize comes through here, but the grid is rearranged only when the 640 px limit is
    // crossed. m_columns starts at 0, which matches neither layout, so the first call places the
    // cards.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // All cards leave the grid before any is added again, so none sits in two cells. Removing a
    // card from the layout does not delete it. With two columns, card 2 then goes to row 1, column
    // 0; with one column, to row 2, column 0.
    for (QWidget* card : m_cardWidgets) {
        m_cards->removeWidget(card);
    }
    for (size_t i = 0; i < m_cardWidgets.size(); ++i) {
        m_cards->addWidget(m_cardWidgets[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
}

void LibraryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

} // namespace kestrine::ui
