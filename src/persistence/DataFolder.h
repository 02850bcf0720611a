#pragma once
// The per-user data folder "com.kestrine.app" that holds the library and the
// local key-value storage: $KESTRINE_DATA_DIR when set, else
// $XDG_DATA_HOME/com.kestrine.app, else ~/.local/share/com.kestrine.app.

#include <filesystem>

namespace kestrine {

inline constexpr const char* kDataFolderName = "com.kestrine.app";

/// Where the data folder is; nothing is created.
std::filesystem::path dataFolderPath();

/// The data folder, created readable by the user only (0700) when missing.
/// Fails with Error when it cannot be created.
std::filesystem::path ensureDataFolder();

} // namespace kestrine
