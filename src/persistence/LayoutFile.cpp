#include "persistence/LayoutFile.h"

#include "layout/LayoutCsv.h"
#include "util/Error.h"
#include "util/FileRead.h"

namespace kestrine {

std::string readLayoutFile(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    const std::string name = path.filename().string();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A link that loops or a folder that may not be entered is there, but
    // cannot be opened: only a missing file is "not found".
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        fail("The file " + name + " could not be opened (" + ec.message() + ").");
    }
    if (ec || !fs::exists(status)) {
        fail("The file " + name + " could not be found.");
    }
    if (!fs::is_regular_file(status)) {
        fail(name + " is not a regular file, so it cannot be read as a layout.");
    }
    std::string text = readWholeFile(path, kLayoutCsvMaxBytes,
                                     "The file " + name + " is too large for a layout file (at most 8 MiB).");
    return text;
}

} // namespace kestrine
