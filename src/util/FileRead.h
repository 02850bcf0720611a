#pragma once
// Reading a whole file through one descriptor, refusing what a reader must
// not parse: more bytes than a limit, and a file that is cut short, grows or
// is removed while it is being read. The callers check first that the path
// names a regular file and word those failures themselves.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kestrine {

/// The file's bytes. Fails with Error: `tooLarge` when it holds more than
/// `limit` bytes (at most limit + 1 are read), and a sentence naming the file
/// when it cannot be opened or read or changes while it is read.
/// `afterFirstChunk` runs once after the first read, for tests that change
/// the file under the reader.
std::string readWholeFile(const std::filesystem::path& path, std::uintmax_t limit, const std::string& tooLarge,
                          const std::function<void()>& afterFirstChunk = {});

} // namespace kestrine
