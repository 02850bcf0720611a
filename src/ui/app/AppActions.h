#pragma once
// What the frame asks of the workbook side: the open workbook's status,
// saving, opening, demos, and flushing pending writes (WorkbookActions in
// the application, a recording fake in tests).

#include <QObject>
#include <QString>

#include <optional>

namespace kestrine::ui {

class AppNotices;

struct WorkbookStatus {
    QString workbookName;
    std::optional<QString> plateName;
    int plateFormat = 0;
};

enum class DemoId { Bca, Elisa };

class AppActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The open workbook's status, or nothing when none is open.
    virtual std::optional<WorkbookStatus> status() const = 0;
    bool hasOpenWorkbook() const { return status().has_value(); }

    /// Saves the open workbook; `forceDialog` is "Save as". Cancelling is
    /// silent; a real failure is shown as a notice.
    virtual void saveWorkbook(bool forceDialog) = 0;
    /// Asks for a .kestrine file and opens it.
    virtual void openWorkbookFromDialog() = 0;
    /// Opens a file named on the command line.
    virtual void openWorkbookFile(const QString& path) = 0;
    /// Builds the demos afresh and opens one; returns true when it opened.
    virtual bool openDemo(DemoId demo) = 0;
    /// Offers the platform's file chooser for a reader export.
    virtual void chooseImportFile() = 0;
    /// Writes every pending autosave now (close, quit, Reload).
    virtual void flushPendingWrites() = 0;

signals:
    /// The open workbook or its active plate changed.
    void workbookChanged();
};

} // namespace kestrine::ui
