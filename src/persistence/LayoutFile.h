#pragma once
// Layout files on disk: the text of a file the user chose, for the layout
// reader (the Layout view's import, the command line's --layout).

#include <filesystem>
#include <string>

namespace kestrine {

/// The text of a layout file chosen by the user: a regular file of at most
/// the layout file limit. Fails with a sentence naming the file.
std::string readLayoutFile(const std::filesystem::path& path);

} // namespace kestrine
