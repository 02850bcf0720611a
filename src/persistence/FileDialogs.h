#pragma once
// The host's file dialogs and downloads, implemented by the interface (Qt
// dialogs in the application, a fake in tests).

#include "persistence/WorkbookFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual bool hasSaveDialog() const = 0;
    virtual bool hasOpenDialog() const = 0;
    /// The file chosen for saving, or nothing when the user cancelled.
    /// Other failures throw Error.
    virtual std::optional<std::filesystem::path> showSaveDialog(const std::string& suggestedName,
                                                                const FileType& type) = 0;
    /// The file picked for opening, or nothing when the user cancelled or
    /// picked nothing. Other failures throw Error.
    virtual std::optional<std::filesystem::path> showOpenDialog(const FileType& type) = 0;
    /// Hands the bytes to the host's download facility under the file name;
    /// the media type only chooses a filter. Throws Error when they could not
    /// be stored.
    virtual void download(std::string_view bytes, const std::string& fileName, const std::string& mediaType) = 0;
};

} // namespace kestrine
