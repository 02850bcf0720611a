/*
 * Holds the latest copy of each changed workbook in a map keyed by id and hands it to the writer
 * when its timer fires or a flush asks. Both ways go through write(), which removes an entry only
 * after the writer returned without throwing. The generation number tells whether a newer copy
 * arrived meanwhile.
 */
#include "persistence/Autosave.h"

#include "persistence/LibraryDatabase.h"

namespace kestrine {

AutosaveScheduler::AutosaveScheduler(TimerFactory& timers, Writer write)
    : m_timers(timers)
    , m_write(std::move(write))
{
}

AutosaveScheduler::~AutosaveScheduler() = default;

void AutosaveScheduler::scheduleAutosave(const Workbook& workbook, int delayMs)
{
    scheduleAutosave(std::make_shared<const Workbook>(workbook), delayMs);
}

void AutosaveScheduler::scheduleAutosave(std::shared_ptr<const Workbook> workbook, int delayMs)
{
    if (!workbook) {
        return;
    }
    const std::string id = workbook->id;
    Pending& entry = m_pending[id];
    entry.workbook = std::move(workbook);
    // One counter serves all ids, so a number is not reused even when an entry is erased and
    // created anew.
    entry.generation = ++m_generation;
    if (!entry.timer) {
        entry.timer = m_timers.createTimer();
    }
    entry.timer->start(delayMs, [this, id] { write(id); });
}

bool AutosaveScheduler::write(const std::string& id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        return true;
    }
    // Stopping first keeps a flushed copy from being written again by its timer. After a failure
    // the entry waits without a running timer.
    it->second.timer->stop();
    const uint64_t generation = it->second.generation;
    const std::shared_ptr<const Workbook> workbook = it->second.workbook;
    try {
        m_write(*workbook);
    } catch (const std::exception&) {
        return false; // stays pending; the next change or a flush retries
    }
    // A newer copy handed over while writing stays pending.
    it = m_pending.find(id);
    if (it != m_pending.end() && it->second.generation == generation) {
        m_pending.erase(it);
    }
    return true;
}

bool AutosaveScheduler::flushPendingWrites()
{
    bool ok = true;
    for (const std::string& id : pendingIds()) {
        // write() stands first so that an earlier failure does not short-circuit the remaining
        // ids.
        ok = write(id) && ok;
    }
    return ok;
}

void AutosaveScheduler::cancel(const std::string& workbookId)
{
    m_pending.erase(workbookId);
}

std::vector<std::string> AutosaveScheduler::pendingIds() const
{
    std::vector<std::string> ids;
    ids.reserve(m_pending.size());
    for (const auto& [id, entry] : m_pending) {
        ids.push_back(id);
    }
    return ids;
}

AutosaveScheduler::Writer libraryWriter(LibraryDatabase& library)
{
    return [&library](const Workbook& workbook) { library.putWorkbookRecord(workbook); };
}

void deleteWorkbookFromLibrary(LibraryDatabase& library, AutosaveScheduler& autosave, const std::string& workbookId)
{
    // When the delete throws, cancel() is not reached and the pending write survives.
    library.deleteWorkbookRecord(workbookId);
    autosave.cancel(workbookId);
}

} // namespace kestrine
