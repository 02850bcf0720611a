#pragma once
// Saving and opening workbook files through the host's dialogs: remembers the
// file the user chose (the save target) for the workbook it was chosen for,
// so a plain save of that workbook writes there again without asking.

#include "persistence/FileDialogs.h"
#include "persistence/WorkbookFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

enum class SaveOutcome {
    SavedToFile, // "saved-to-file"
    Downloaded,  // "downloaded"
    Cancelled,   // the user cancelled the dialog: callers show nothing
};

/// "saved-to-file", "downloaded" or "cancelled".
std::string_view saveOutcomeText(SaveOutcome outcome);

/// The remembered file and the id of the workbook it belongs to.
struct SaveTarget {
    std::string workbookId;
    std::filesystem::path path;
    bool operator==(const SaveTarget&) const = default;
};

class WorkbookFiles {
public:
    explicit WorkbookFiles(FileDialogs& dialogs);

    /// Writes the workbook's file: to the save target when it belongs to this
    /// workbook, else to a file chosen in the save dialog (always with
    /// forceDialog). When the file cannot be written the text is downloaded
    /// instead. Fails with Error only when the download fails too.
    SaveOutcome saveWorkbook(const Workbook& workbook, bool forceDialog = false);
    /// The workbook picked in the open dialog, or nothing when there is no
    /// dialog or the user cancelled. A successful open makes the picked file
    /// the save target of that workbook. Fails with Error on unreadable or
    /// invalid files.
    std::optional<OpenedWorkbook> openWorkbookFromDialog();
    /// The workbook in a file chosen by the plain chooser; forgets the save
    /// target. Fails with Error on unreadable or invalid files.
    OpenedWorkbook openWorkbookFromFile(const std::filesystem::path& path);
    /// Hands the bytes to the host's download facility.
    void downloadBlob(std::string_view bytes, const std::string& fileName, const std::string& mediaType = "text/plain");

    const std::optional<SaveTarget>& saveTarget() const { return m_saveTarget; }

private:
    FileDialogs& m_dialogs;
    std::optional<SaveTarget> m_saveTarget;
};

} // namespace kestrine
