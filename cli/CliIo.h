#pragma once
// File helpers shared by the subcommands.

#include "model/Workbook.h"
#include "persistence/WorkbookFile.h"

#include <string>

namespace kestrine::cli {

/// Reads and checks a .kestrine file; UnreadableError (exit 3) when it cannot
/// be read or parsed.
OpenedWorkbook readWorkbookFile(const std::string& path);
/// Writes a workbook file atomically; UnreadableError when it cannot be written.
void writeWorkbookFile(const std::string& path, const Workbook& workbook);
/// The bytes of a layout file, read up to one byte past the largest layout
/// file accepted; UnreadableError when it cannot be read.
std::string readLayoutFileBytes(const std::string& path);
/// Whether a path names a workbook file (by its extension).
bool isWorkbookFilePath(const std::string& path);

} // namespace kestrine::cli
