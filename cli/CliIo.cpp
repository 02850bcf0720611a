/*
 * Reads and writes the files named on the command line, turning failures into UnreadableError with
 * the path in front.
 */
#include "CliIo.h"

#include "CliArgs.h"
#include "layout/LayoutCsv.h"
#include "util/Error.h"
#include "util/Text.h"

#include <fstream>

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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UnreadableError(path + ": the layout file could not be read.");
    }
    // Asks for one byte over the limit, so an oversized file comes back longer than
    // kLayoutCsvMaxBytes without being read whole. Shorter files are trimmed to the bytes read.
    std::string bytes(kLayoutCsvMaxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool isWorkbookFilePath(const std::string& path)
{
    // Judges by name alone, ignoring case.
    return text::endsWith(text::toLower(path), ".kestrine");
}

} // namespace kestrine::cli
