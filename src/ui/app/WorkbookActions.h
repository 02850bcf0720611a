#pragma once
// The workbook side of the window: the open workbook's status, demos,
// opening and saving .kestrine files, and autosave flushing. Open failures
// and integrity warnings become the workbook notice; a cancelled dialog
// shows nothing.

#include "persistence/WorkbookFiles.h"
#include "util/Observable.h"
#include "ui/app/AppActions.h"

#include <functional>

namespace kestrine {
class AutosaveScheduler;
class QuantConfigStore;
class WorkbookStore;
struct Workbook;
} // namespace kestrine

namespace kestrine::ui {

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

    const WorkbookFiles& files() const { return m_files; }
    /// Tells where the last download went, for the notice after a save
    /// fell back to a download.
    void setDownloadLocation(std::function<QString()> lastDownload) { m_lastDownload = std::move(lastDownload); }

private:
    /// Opens the workbook read from a file and shows its integrity warnings.
    void openRead(const OpenedWorkbook& opened);
    /// The workbook notice for the integrity warnings of what just opened.
    void showIntegrity(const std::vector<std::string>& integrityWarnings);
    OpenResult openFailed(const std::exception& error, FailureReport report);

    AppNotices& m_notices;
    WorkbookStore& m_workbooks;
    QuantConfigStore& m_quantConfig;
    AutosaveScheduler& m_autosave;
    WorkbookFiles m_files;
    std::function<QString()> m_lastDownload;
    Subscription m_subscription;
};

} // namespace kestrine::ui
