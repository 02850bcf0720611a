#pragma once
// Autosave: each workbook handed over is written to the library after a quiet
// period of 400 ms without a newer copy of the same workbook. Every workbook
// id has its own timer, so a change of another workbook never drops a pending
// write; a failed write stays pending and is retried with the next change and
// by flushPendingWrites(), which the application calls when the window
// closes, on quit and before the interface reloads.

#include "model/Workbook.h"
#include "persistence/Timer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrine {

class LibraryDatabase;

inline constexpr int kAutosaveDelayMs = 400;

class AutosaveScheduler {
public:
    /// Stores one workbook; throws on failure.
    using Writer = std::function<void(const Workbook&)>;

    AutosaveScheduler(TimerFactory& timers, Writer write);
    /// Pending writes are not written here: flush first.
    ~AutosaveScheduler();
    AutosaveScheduler(const AutosaveScheduler&) = delete;
    AutosaveScheduler& operator=(const AutosaveScheduler&) = delete;

    /// Replaces any pending copy of the same workbook id and restarts that
    /// id's quiet period.
    void scheduleAutosave(std::shared_ptr<const Workbook> workbook, int delayMs = kAutosaveDelayMs);
    void scheduleAutosave(const Workbook& workbook, int delayMs = kAutosaveDelayMs);

    /// Writes every pending workbook now. Returns false when a write failed
    /// (that copy stays pending).
    bool flushPendingWrites();

    /// Drops the pending write of that id (after its library entry was deleted).
    void cancel(const std::string& workbookId);

    /// Ids with a write pending (waiting for its timer or failed), in id order.
    std::vector<std::string> pendingIds() const;
    bool isPending(const std::string& workbookId) const { return m_pending.count(workbookId) != 0; }

private:
    struct Pending {
        std::shared_ptr<const Workbook> workbook;
        std::unique_ptr<Timer> timer;
        uint64_t generation = 0;
    };
    bool write(const std::string& id);

    TimerFactory& m_timers;
    Writer m_write;
    std::map<std::string, Pending> m_pending;
    uint64_t m_generation = 0;
};

/// A writer into the library.
AutosaveScheduler::Writer libraryWriter(LibraryDatabase& library);

/// Deletes the library entry, then cancels that id's pending write so the
/// entry does not come back by itself. Fails with Error like the library.
void deleteWorkbookFromLibrary(LibraryDatabase& library, AutosaveScheduler& autosave, const std::string& workbookId);

} // namespace kestrine
