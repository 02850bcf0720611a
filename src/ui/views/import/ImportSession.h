#pragma once
// The import the Import view presents, for the whole run: the import store,
// and the reading and parsing of files on worker threads so that the
// interface keeps painting (the spinner moves) while a large export parses.
// Each parse carries the ticket of the state that started it; a parse that
// ends after the view was left or another file was started is dropped.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "store/ImportStore.h"
#endif

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class QWidget;

namespace kestrine {
class WorkbookStore;
}

namespace kestrine::ui {

/// Where a plate confirmed while a workbook is open goes.
enum class ImportDestination { ThisWorkbook, NewWorkbook };
/// Asks where the plate goes, naming the open workbook; nothing: cancelled.
using DestinationQuestion = std::function<std::optional<ImportDestination>(const QString& openWorkbookName)>;

/// The question in the window's dialog over `host`.
std::optional<ImportDestination> askImportDestination(QWidget* host, const QString& openWorkbookName);

class ImportSession : public QObject {
    Q_OBJECT
public:
    explicit ImportSession(PlateImportTarget& target, QObject* parent = nullptr);
    /// Imports into the workbook store; with a destination question set, a
    /// plate confirmed while a workbook is open asks where it goes.
    explicit ImportSession(WorkbookStore& workbooks, QObject* parent = nullptr);
    /// Waits for parses still running (their results are dropped).
    ~ImportSession() override;

    ImportStore& store() { return m_store; }
    const ImportState& state() const { return m_store.state(); }

    /// Starts reading the file at `path` when the import is idle; returns
    /// false (and does nothing) otherwise.
    bool startFile(const QString& path);
    /// Starts the import of pasted text when the import is idle and the text
    /// is not blank; returns whether the paste was taken. A long text is
    /// parsed on a worker thread, as a file is; a short one at once.
    bool startPaste(const QString& text);
    /// Stops waiting for the parse under way: back to idle, its result is
    /// dropped when it ends.
    void cancel();
    /// The view now presenting the import.
    void attach(const QObject* view) { m_view = view; }
    /// The view was left: back to idle, dropping any parse in flight, unless
    /// another view has taken over the import meanwhile.
    void leave(const QObject* view)
    {
        if (view == m_view) {
            m_view = nullptr;
            m_store.reset();
        }
    }

    /// Asked on confirming while a workbook is open (store sessions only).
    void setDestinationQuestion(DestinationQuestion question);

    /// Parses still running (tests wait for them).
    int runningParses() const { return static_cast<int>(m_threads.size()); }

signals:
    /// A parse ended and its result reached the store (or was dropped).
    void parseFinished();

private:
    /// Runs `work` on a worker and hands its result to the store under `ticket`.
    void runParse(uint64_t ticket, std::function<ParsedImport()> work);

    class Destination;
    // Declared before the store, which holds a reference to it.
    std::unique_ptr<Destination> m_destination;
    ImportStore m_store;
    std::vector<QThread*> m_threads;
    const QObject* m_view = nullptr;
};

} // namespace kestrine::ui
