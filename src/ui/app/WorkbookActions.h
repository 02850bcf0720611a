#pragma once
// The workbook side of the window: the open workbook's status, demos,
// opening and saving .kestrine files, and autosave flushing. Open failures
// and integrity warnings become the workbook notice; a cancelled dialog
// shows nothing.

#include "persistence/WorkbookFiles.h"
#include "util/Observable.h"
#include "ui/app/AppActions.h"

#include <functional>

class QWidget;

namespace kestrine {
class AutosaveScheduler;
class LibraryDatabase;
class QuantConfigStore;
class WorkbookStore;
struct Workbook;
} // namespace kestrine

namespace kestrine::ui {

/// What to do with a file that holds an older copy of a workbook the library
/// holds newer.
enum class OlderCopyChoice { KeepLibrary, ReplaceWithFile, OpenAsCopy, Cancel };

/// Asks which copy to keep: the file's workbook, then the library's.
using OlderCopyQuestion = std::function<OlderCopyChoice(const Workbook& file, const Workbook& stored)>;

/// The question in the window's dialog over `host`.
OlderCopyChoice askAboutOlderCopy(QWidget* host, const Workbook& file, const Workbook& stored);

class WorkbookActions final : public AppActions {
    Q_OBJECT
public:
    /// Every argument must outlive this object.
    WorkbookActions(AppNotices& notices, WorkbookStore& workbooks, QuantConfigStore& quantConfig,
                    AutosaveScheduler& autosave, FileDialogs& dialogs, QObject* parent = nullptr);
    ~WorkbookActions() override;

    std::optional<WorkbookStatus> status() const override;
    SaveResult saveWorkbook(bool forceDialog) override;
    OpenResult openWorkbookFromDialog(FailureReport report = FailureReport::Notice) override;
    OpenResult openWorkbookFile(const QString& path, FailureReport report = FailureReport::Notice) override;
    bool openStoredWorkbook(const Workbook& workbook) override;
    bool openDemo(DemoId demo) override;
    void flushPendingWrites() override;
    void setActivePlate(const QString& plateId) override;

    const WorkbookFiles& files() const { return m_files; }
    /// The library a file's workbook is compared with before it opens: a
    /// file older than the library's copy asks `question` first. Without a
    /// library a file opens as it is.
    void setLibrary(LibraryDatabase* library, OlderCopyQuestion question)
    {
        m_library = library;
        m_olderCopyQuestion = std::move(question);
    }
    /// Tells where the last download went, for the notice after a save
    /// fell back to a download.
    void setDownloadLocation(std::function<QString()> lastDownload) { m_lastDownload = std::move(lastDownload); }

private:
    /// Opens the workbook read from a file and shows its integrity warnings;
    /// false when the user cancelled the question about an older copy.
    bool openRead(const OpenedWorkbook& opened);
    /// The workbook notice for the integrity warnings of what just opened,
    /// then `afterwards`; with no warnings, `afterwards` alone as a note.
    void showIntegrity(const std::vector<std::string>& integrityWarnings, const QString& afterwards = {});
    OpenResult openFailed(const std::exception& error, FailureReport report);

    AppNotices& m_notices;
    WorkbookStore& m_workbooks;
    QuantConfigStore& m_quantConfig;
    AutosaveScheduler& m_autosave;
    WorkbookFiles m_files;
    std::function<QString()> m_lastDownload;
    LibraryDatabase* m_library = nullptr;
    OlderCopyQuestion m_olderCopyQuestion;
    Subscription m_subscription;
};

} // namespace kestrine::ui
