#pragma once
// Importing a reader export and applying a layout file, exactly as the
// Import and Layout views do, for `import` and `analyze`.

#include "model/ImportRecords.h"
#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine::cli {

struct ExportImportOptions {
    std::optional<std::vector<int>> blocks; ///< default: the blocks the view preselects
    std::optional<std::string> name;        ///< default: the file name without its extension
    std::optional<Region> region;           ///< a manual region, as drawn in the view
};

/// A new workbook holding one plate made from the export at `path`.
/// UnreadableError when the file cannot be read; a runtime error carrying the
/// import's message when nothing can be imported.
Workbook workbookFromExport(const std::string& path, const ExportImportOptions& options);

/// The layout that importing the layout file gives on a plate of `format`:
/// the parsed assignments when at least one line parsed, else `current`.
/// Every message goes to standard error.
Layout applyLayoutFile(const std::string& path, PlateFormat format, const Layout& current);

/// "Plate 1: the layout written in the export was applied (99 wells: 21
/// standards, 72 unknowns, 3 blanks, …); give --layout FILE to use another."
std::string embeddedLayoutNotice(const Plate& plate);

/// "0,2" → {0, 2}; "r0:r1:c0:c1" → a Region. UsageError on bad text.
std::vector<int> parseBlockList(const std::string& text);
Region parseRegion(const std::string& text);

} // namespace kestrine::cli
