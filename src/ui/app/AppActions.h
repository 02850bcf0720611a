#pragma once
// What the frame asks of the workbook side: the open workbook's status,
// saving, opening, demos, and flushing pending writes (WorkbookActions in
// the application, a recording fake in tests).

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace kestrine {
struct Workbook;
}

namespace kestrine::ui {

class AppNotices;

/// A plate of the open workbook, as the plate switcher lists it.
struct PlateEntry {
    QString id;
    QString name;
    int format = 0;
};

struct WorkbookStatus {
    QString workbookName;
    std::optional<QString> plateName;
    int plateFormat = 0;
    std::vector<PlateEntry> plates; ///< in the workbook's order
    QString activePlateId;
};

enum class DemoId { Bca, Elisa };

/// How a save ended: written to the chosen file, downloaded instead,
/// cancelled by the user (shown nowhere), or failed (shown as a notice).
enum class SaveResult { SavedToFile, Downloaded, Cancelled, Failed };

/// How an attempt to open a workbook file ended.
struct OpenResult {
    /// Cancelled: a question on the way (which copy to keep) was cancelled.
    enum class Kind { Opened, NothingChosen, Failed, Cancelled };
    Kind kind = Kind::NothingChosen;
    QString failure; ///< the failure's sentence when Failed

    bool opened() const { return kind == Kind::Opened; }
};

/// Who shows an open failure: the window's notice (shortcuts, palette,
/// command line, drops) or the caller (the Library's own message).
enum class FailureReport { Notice, Caller };

class AppActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The open workbook's status, or nothing when none is open.
    virtual std::optional<WorkbookStatus> status() const = 0;
    bool hasOpenWorkbook() const { return status().has_value(); }

    /// Saves the open workbook; `forceDialog` is "Save as". Cancelling is
    /// silent; a real failure is shown as a notice.
    virtual SaveResult saveWorkbook(bool forceDialog) = 0;
    /// Asks for a .kestrine file and opens it. Integrity warnings always
    /// become the workbook notice.
    virtual OpenResult openWorkbookFromDialog(FailureReport report = FailureReport::Notice) = 0;
    /// Opens a .kestrine file chosen without the open dialog (the plain
    /// chooser, the command line, a drop); forgets the save target.
    virtual OpenResult openWorkbookFile(const QString& path, FailureReport report = FailureReport::Notice) = 0;
    /// Opens a workbook kept in the library; false (with a notice) when it
    /// could not be opened. A plate's recorded integrity failure becomes the
    /// workbook notice, as on the open that found it.
    virtual bool openStoredWorkbook(const Workbook& workbook) = 0;
    /// Builds the demos afresh and opens one; returns true when it opened.
    virtual bool openDemo(DemoId demo) = 0;
    /// Writes every pending autosave now (close, quit, Reload).
    virtual void flushPendingWrites() = 0;
    /// Makes the plate with this id the one the views work on.
    virtual void setActivePlate(const QString& plateId) { Q_UNUSED(plateId); }

signals:
    /// The open workbook or its active plate changed.
    void workbookChanged();
};

} // namespace kestrine::ui
