/*
 * Carries out the window's workbook commands and turns their outcomes, exceptions included, into
 * result values and notices. Workbooks read from files pass through openRead, which weighs them
 * against the library's copy before loading; stored workbooks and demos load directly. A store
 * subscription clears the notice when another workbook id becomes current, so code that opens a
 * workbook has to load it first and raise its notice afterwards.
 */
#include "ui/app/WorkbookActions.h"

#include "model/DemoWorkbooks.h"
#include "persistence/Autosave.h"
#include "persistence/LibraryDatabase.h"
#include "ui/app/ChoiceDialog.h"
#include "util/Identity.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/AppNotices.h"
#include "ui/app/LocalPaths.h"

#include <QStringList>
#include <QTimer>

namespace kestrine::ui {

namespace {

QString messageOf(const std::exception& error, const char* fallback)
{
    // An exception may carry no text; the fallback keeps the notice from having an empty body.
    const QString message = QString::fromUtf8(error.what());
    return message.isEmpty() ? QString::fromUtf8(fallback) : message;
}

std::filesystem::path toPath(const QString& file)
{
    return localPath(file);
}

/// "2026-03-02 09:00" from an ISO timestamp, or the text as it is.
QString shownTime(const std::string& iso)
{
    QString text = QString::fromStdString(iso);
    // The length check covers the characters up to the minutes: "2026-03-02T09:00:00Z" gives its
    // first 10 characters, a space, then 5 from index 11, "09:00". The time is cut out as written,
    // with no time zone conversion.
    if (text.size() >= 16 && text[10] == QLatin1Char('T')) {
        text = text.left(10) + QLatin1Char(' ') + text.mid(11, 5);
    }
    return text;
}

/// The sentences on what the file's check could not cover, each after a space.
QString notesOf(const OpenedWorkbook& opened)
{
    QString text;
    for (const std::string& note : opened.notes) {
        text += QLatin1Char(' ') + QString::fromStdString(note);
    }
    return text;
}

} // namespace

OlderCopyChoice askAboutOlderCopy(QWidget* host, const Workbook& file, const Workbook& stored)
{
    // The three texts are filled in by one arg call, so a workbook name that itself contains "%2"
    // is not taken for a placeholder.
    const QString description =
        QStringLiteral("The library holds a newer copy of “%1” (updated %2) than this file (updated %3). Keep the "
                       "library's copy, replace it with the file's, or open the file as a separate copy.")
            .arg(QString::fromStdString(stored.name), shownTime(stored.updatedAt), shownTime(file.updatedAt));
    // The answer is an index into this button list, so the switch below has to follow any change
    // in its order. No answer counts as Cancel, which leaves the open workbook as it is.
    const std::optional<int> answer = askChoice(host, QStringLiteral("This file is an older copy"), description,
                                                {{QStringLiteral("Keep the library's"), ButtonVariant::Primary},
                                                 {QStringLiteral("Replace it"), ButtonVariant::Secondary},
                                                 {QStringLiteral("Open as a copy"), ButtonVariant::Secondary}},
                                                0);
    if (!answer) {
        return OlderCopyChoice::Cancel;
    }
    switch (*answer) {
    case 0: return OlderCopyChoice::KeepLibrary;
    case 1: return OlderCopyChoice::ReplaceWithFile;
    default: return OlderCopyChoice::OpenAsCopy;
    }
}

WorkbookActions::WorkbookActions(AppNotices& notices, WorkbookStore& workbooks, QuantConfigStore& quantConfig,
                                 AutosaveScheduler& autosave, FileDialogs& dialogs, QObject* parent)
    : AppActions(parent)
    , m_notices(notices)
    , m_workbooks(workbooks)
    , m_quantConfig(quantConfig)
    , m_autosave(autosave)
    , m_files(dialogs)
{
    m_subscription = m_workbooks.subscribe([this](const WorkbookState& now, const WorkbookState& before) {
        // A notice speaks of the workbook it was raised for: it goes when
        // another workbook opens (from anywhere, an import included).
        const auto idOf = [](const WorkbookState& state) {
            return state.workbook ? state.workbook->id : std::string();
        };
        // Ids are compared rather than pointers, so an edit to the open workbook leaves its notice
        // standing.
        if (idOf(now) != idOf(before)) {
            m_notices.clearNotice();
        }
        // The workbook remembers its active plate, written once this
        // change has reached every subscriber.
        if (now.workbook && now.activePlateId && now.activePlateId != rememberedPlateId(*now.workbook)) {
            // A zero timer runs from the event loop, after the current notification has returned,
            // so the store is not changed again in the middle of it. With `this` as context the
            // call is dropped if these actions are destroyed first, as a session reset can do.
            QTimer::singleShot(0, this, [this] { m_workbooks.rememberActivePlate(); });
        }
        emit workbookChanged();
    });
}

WorkbookActions::~WorkbookActions() = default;

std::optional<WorkbookStatus> WorkbookActions::status() const
{
    const WorkbookState& state = m_workbooks.state();
    if (!state.workbook) {
        return std::nullopt;
    }
    WorkbookStatus status;
    status.workbookName = QString::fromStdString(state.workbook->name);
    // Without an active plate the plate fields keep their defaults, while the list below still
    // names the workbook's plates.
    if (const Plate* plate = activePlate(state)) {
        status.plateName = QString::fromStdString(plate->name);
        status.plateFormat = static_cast<int>(plate->format);
        status.activePlateId = QString::fromStdString(plate->id);
    }
    for (const Plate& plate : state.workbook->plates) {
        status.plates.push_back(
            {QString::fromStdString(plate.id), QString::fromStdString(plate.name), static_cast<int>(plate.format)});
    }
    return status;
}

SaveResult WorkbookActions::saveWorkbook(bool forceDialog)
{
    // Holding the shared pointer keeps this workbook alive through the dialog, even if the store
    // moves on to another one meanwhile.
    const std::shared_ptr<const Workbook> workbook = m_workbooks.state().workbook;
    if (!workbook) {
        return SaveResult::Cancelled;
    }
    try {
        const SaveOutcome outcome = m_files.saveWorkbook(*workbook, forceDialog);
        // A download is a result of its own, neither success nor failure: the data were written,
        // but not where the user chose, hence the warning. Without a known place the notice uses
        // the general sentence.
        if (outcome == SaveOutcome::Downloaded) {
            const QString where = m_lastDownload ? m_lastDownload() : QString();
            m_notices.showNotice(
                {Tone::Warn, QStringLiteral("Saved to Downloads instead"),
                 where.isEmpty()
                     ? QStringLiteral("The chosen file could not be written, so the workbook was downloaded instead.")
                     : QStringLiteral("The chosen file could not be written, so the workbook was saved as %1.")
                           .arg(where)});
            return SaveResult::Downloaded;
        }
        // Any outcome other than a written file or a download is reported as Cancelled, without a
        // notice.
        return outcome == SaveOutcome::SavedToFile ? SaveResult::SavedToFile : SaveResult::Cancelled;
    } catch (const std::exception& error) {
        m_notices.showNotice({Tone::Danger, QStringLiteral("Could not save the workbook"),
                              messageOf(error, "Could not save the workbook.")});
        return SaveResult::Failed;
    }
}

OpenResult WorkbookActions::openWorkbookFromDialog(FailureReport report)
{
    try {
        const std::optional<OpenedWorkbook> opened = m_files.openWorkbookFromDialog();
        if (!opened) {
            return {};
        }
        // False means the user cancelled the question about an older copy, not that reading
        // failed. Failures arrive as exceptions, from the reading as well as from the load.
        if (!openRead(*opened)) {
            return {OpenResult::Kind::Cancelled, {}};
        }
        return {OpenResult::Kind::Opened, {}};
    } catch (const std::exception& error) {
        return openFailed(error, report);
    }
}

OpenResult WorkbookActions::openWorkbookFile(const QString& path, FailureReport report)
{
    try {
        if (!openRead(m_files.openWorkbookFromFile(toPath(path)))) {
            return {OpenResult::Kind::Cancelled, {}};
        }
        return {OpenResult::Kind::Opened, {}};
    } catch (const std::exception& error) {
        return openFailed(error, report);
    }
}

// The workbook is loaded without the comparison in openRead, so no question about an older copy
// comes up here.
bool WorkbookActions::openStoredWorkbook(const Workbook& workbook)
{
    try {
        openWorkbook(m_workbooks, m_quantConfig, workbook);
    } catch (const std::exception& error) {
        m_notices.showNotice({Tone::Danger, QStringLiteral("Could not open the workbook"),
                              messageOf(error, "Could not open that workbook.")});
        return false;
    }
    // The warnings are worked out from the workbook itself, as there is no file check to supply
    // them, and shown after the load so that the change of id does not clear them.
    showIntegrity(integrityWarnings(workbook));
    return true;
}

bool WorkbookActions::openDemo(DemoId demo)
{
    try {
        const DemoWorkbooks demos = buildDemoWorkbooks();
        // Loading hands the demo to autosave, which replaces any earlier
        // copy of it in the library.
        openWorkbook(m_workbooks, m_quantConfig, demo == DemoId::Bca ? demos.bca : demos.elisa);
    } catch (const std::exception& error) {
        m_notices.showNotice(
            {Tone::Danger, QStringLiteral("Could not open the demo"), messageOf(error, "Could not open the demo.")});
        return false;
    }
    // Cleared explicitly because the subscription acts only on a change of id: opening a demo that
    // is already open would otherwise leave its old notice up.
    m_notices.clearNotice();
    return true;
}

void WorkbookActions::setActivePlate(const QString& plateId)
{
    const WorkbookState& state = m_workbooks.state();
    if (!state.workbook) {
        return;
    }
    for (const Plate& plate : state.workbook->plates) {
        if (plate.id == plateId.toStdString()) {
            // Only an id found in the open workbook reaches the store; an unknown one is ignored.
            // The loop ends right here because the change may replace the workbook it walks over.
            m_workbooks.setActivePlate(plate.id);
            return;
        }
    }
}

void WorkbookActions::flushPendingWrites()
{
    // A failed write stays pending and shows up as the library-health warning.
    m_autosave.flushPendingWrites();
}

// Decides in a fixed order: a file that failed its check beside a sound library copy opens as a
// copy, then a file older than the library's copy raises the question, and whatever is left loads
// under its own id. The integrity test comes first so that a damaged file is never offered as a
// replacement for a sound copy.
bool WorkbookActions::openRead(const OpenedWorkbook& opened)
{
    // Stays empty without a library, without a record of this id, or when the lookup throws; the
    // file then opens as it is.
    std::optional<Workbook> stored;
    if (m_library) {
        // The library is compared as it will be once pending writes land.
        flushPendingWrites();
        try {
            stored = m_library->findWorkbookRecord(opened.workbook.id);
        } catch (const std::exception&) {
            stored.reset(); // an unreadable library has nothing to lose here
        }
    }
    // A file that fails its check never replaces a library copy that passes
    // it: the file opens beside it as a copy.
    if (stored && !opened.integrityOk && integrityWarnings(*stored).empty()) {
        Workbook copy = opened.workbook;
        // The new id is what protects the library's record: autosave stores the copy under its own
        // id instead of writing over the original.
        copy.id = newUuid();
        copy.name += " (copy)";
        openWorkbook(m_workbooks, m_quantConfig, copy);
        showIntegrity(integrityWarnings(copy),
                      QStringLiteral("The library's copy of this workbook, which has no such failure, was kept; the "
                                     "file opened beside it as a copy.")
                          + notesOf(opened));
        return true;
    }
    // The timestamps are compared as text, which follows time order while they share one ISO
    // format: "2026-03-02T09:00" is greater than "2026-02-28T17:30". Equal times do not ask, and
    // the file is loaded.
    if (stored && stored->updatedAt > opened.workbook.updatedAt) {
        // With no question set, the newer library copy wins, so nothing is overwritten unasked.
        const OlderCopyChoice choice = m_olderCopyQuestion ? m_olderCopyQuestion(opened.workbook, *stored)
                                                           : OlderCopyChoice::KeepLibrary;
        switch (choice) {
        case OlderCopyChoice::Cancel: return false;
        case OlderCopyChoice::KeepLibrary:
            openWorkbook(m_workbooks, m_quantConfig, *stored);
            m_notices.showNotice({Tone::Info, QStringLiteral("Opened the library's copy"),
                                  QStringLiteral("The library's copy of this workbook is newer than the file, so it "
                                                 "was opened; the file is unchanged.")});
            return true;
        case OlderCopyChoice::OpenAsCopy: {
            OpenedWorkbook copy = opened;
            copy.workbook.id = newUuid();
            copy.workbook.name += " (copy)";
            // The second pass looks up the new id, finds no stored record to compare with, and
            // goes on to the plain load, keeping the file's warnings and notes.
            return openRead(copy);
        }
        // Leaves the switch for the load below. The file keeps the shared id, so autosave then
        // replaces the library's newer record.
        case OlderCopyChoice::ReplaceWithFile: break;
        }
    }
    openWorkbook(m_workbooks, m_quantConfig, opened.workbook);
    // notesOf puts a space before each sentence so it can follow other text; standing alone, the
    // first space is trimmed.
    showIntegrity(opened.warnings, notesOf(opened).trimmed());
    return true;
}

void WorkbookActions::showIntegrity(const std::vector<std::string>& integrityWarnings, const QString& afterwards)
{
    // A plate that failed its check carries the failure, so the warning
    // comes back on every open until its raw data are imported again.
    if (integrityWarnings.empty()) {
        // Nothing to report still clears the notice, since reopening the workbook with the same id
        // does not trigger the subscription.
        if (afterwards.isEmpty()) {
            m_notices.clearNotice();
        } else {
            m_notices.showNotice({Tone::Info, QStringLiteral("Opened with a note"), afterwards});
        }
        return;
    }
    QStringList warnings;
    for (const std::string& warning : integrityWarnings) {
        warnings << QString::fromStdString(warning);
    }
    if (!afterwards.isEmpty()) {
        warnings << afterwards;
    }
    m_notices.showNotice({Tone::Warn, QStringLiteral("Opened with a warning"), warnings.join(QLatin1Char(' '))});
}

OpenResult WorkbookActions::openFailed(const std::exception& error, FailureReport report)
{
    const QString message = messageOf(error, "Could not open that file.");
    // The message is returned either way, so a caller that asked for no notice can show it itself.
    if (report == FailureReport::Notice) {
        m_notices.showNotice({Tone::Warn, QStringLiteral("Could not open the workbook"), message});
    }
    return {OpenResult::Kind::Failed, message};
}

} // namespace kestrine::ui
