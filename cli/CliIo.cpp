/*
 * Reads and writes files for the subcommands, turning each Error thrown on the way into an
 * UnreadableError with the path in front of its message. Exceptions of other types pass through
 * unchanged.
 */
#include "CliIo.h"

#include "CliArgs.h"
#include "layout/LayoutCsv.h"
#include "persistence/LayoutFile.h"
#include "util/Error.h"
#include "util/Text.h"

namespace kestrine::cli {

OpenedWorkbook readWorkbookFile(const std::string& path)
{
    try {
        return parseWorkbookFile(readWorkbookFileText(path));
    } catch (const Error& e) {
        throw UnreadableError(path + ": " + e.what());
    }
}

void writeWorkbookFile(const std::string& path, const Workbook& workbook)
{
    try {
        writeFileAtomically(path, workbookFileText(workbook));
    } catch (const Error& e) {
        throw UnreadableError(path + ": " + e.what());
    }
}

std::string readLayoutFileBytes(const std::string& path)
{
    try {
        return readLayoutFile(path);
    } catch (const Error& e) {
        throw UnreadableError(path + ": " + e.what());
    }
}

bool isWorkbookFilePath(const std::string& path)
{
    // The path is lowercased first, so "Run.KESTRINE" counts too; the file itself is not opened.
    return text::endsWith(text::toLower(path), ".kestrine");
}

} // namespace kestrine::cli
