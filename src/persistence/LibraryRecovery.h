#pragma once
// Reading workbooks back out of a library file that was set aside as
// unreadable: every record SQLite can still read (scanning from both ends, so
// a damaged page in the middle costs only the records on it) goes into the
// library, unless the library already holds that workbook as new or newer.
// The kept file is opened read-only and never changed.

#include <filesystem>
#include <string>
#include <vector>

namespace kestrine {

class LibraryDatabase;

/// The record texts SQLite could read from a library file, by id.
struct ReadableRecords {
    bool opened = false;                                      ///< false: SQLite could read no table at all
    std::vector<std::pair<std::string, std::string>> records; ///< id, record text
};

/// Reads what it can from the file; never fails.
ReadableRecords readableRecords(const std::filesystem::path& file);

struct LibraryRecovery {
    int readBack = 0;     ///< records written into the library
    int alreadyThere = 0; ///< records the library held as new or newer
    int unreadable = 0;   ///< rows read whose record failed the check
    /// What happened, in one or two sentences for the user.
    std::string sentence;
};

/// Reads the workbooks of `keptFile` into `library`. Fails with Error only
/// when the library cannot be written.
LibraryRecovery recoverWorkbooks(LibraryDatabase& library, const std::filesystem::path& keptFile);

} // namespace kestrine
