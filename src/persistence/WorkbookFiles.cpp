/*
 * Moves workbooks between the application and files chosen through the host's dialogs. A save
 * turns the workbook into text, takes a path from the remembered target or the save dialog and
 * writes there, with a download when there is no save dialog or an exception gets in the way. Both
 * open calls read and parse a file but treat the target differently: a dialog pick becomes the
 * next save's destination, while a directly given path clears it.
 */
#include "persistence/WorkbookFiles.h"

#include "util/Error.h"

namespace kestrine {

std::string_view saveOutcomeText(SaveOutcome outcome)
{
    switch (outcome) {
    case SaveOutcome::SavedToFile: return "saved-to-file";
    case SaveOutcome::Downloaded: return "downloaded";
    case SaveOutcome::Cancelled: return "cancelled";
    }
    return "cancelled";
}

WorkbookFiles::WorkbookFiles(FileDialogs& dialogs)
    : m_dialogs(dialogs)
{
}

SaveOutcome WorkbookFiles::saveWorkbook(const Workbook& workbook, bool forceDialog)
{
    const std::string text = workbookFileText(workbook);
    const std::string name = suggestedWorkbookFileName(workbook);
    if (m_dialogs.hasSaveDialog()) {
        try {
            std::optional<SaveTarget> target = m_saveTarget;
            // A target chosen for one workbook is not used for another: a differing id leads to
            // the dialog, and the new choice then replaces the old target.
            if (!target || target->workbookId != workbook.id || forceDialog) {
                std::optional<std::filesystem::path> chosen = m_dialogs.showSaveDialog(name, kWorkbookFileType);
                if (!chosen) {
                    return SaveOutcome::Cancelled;
                }
                m_saveTarget = SaveTarget{workbook.id, *chosen};
                target = m_saveTarget;
            }
            writeFileAtomically(target->path, text);
            return SaveOutcome::SavedToFile;
        } catch (const std::exception&) {
            // The file could not be written: fall back to a download below.
        }
    }
    m_dialogs.download(text, name, "application/json");
    return SaveOutcome::Downloaded;
}

std::optional<OpenedWorkbook> WorkbookFiles::openWorkbookFromDialog()
{
    if (!m_dialogs.hasOpenDialog()) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> picked = m_dialogs.showOpenDialog(kWorkbookFileType);
    if (!picked) {
        return std::nullopt;
    }
    OpenedWorkbook opened = parseWorkbookFile(readWorkbookFileText(*picked));
    // Bound only now: a file that fails to open never becomes a save target.
    m_saveTarget = SaveTarget{opened.workbook.id, *picked};
    return opened;
}

OpenedWorkbook WorkbookFiles::openWorkbookFromFile(const std::filesystem::path& path)
{
    // Cleared before reading, so a file that fails to open leaves no target behind either.
    m_saveTarget.reset();
    return parseWorkbookFile(readWorkbookFileText(path));
}

void WorkbookFiles::downloadBlob(std::string_view bytes, const std::string& fileName, const std::string& mediaType)
{
    m_dialogs.download(bytes, fileName, mediaType);
}

} // namespace kestrine
