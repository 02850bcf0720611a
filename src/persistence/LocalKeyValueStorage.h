#pragma once
// The local key-value storage of the preferences and templates: a small
// SQLite file "storage.db" in the data folder, table kv(key, value), kept
// apart from the library so trouble with one never touches the other.

#include "persistence/KeyValueStorage.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kestrine {

inline constexpr const char* kKeyValueFileName = "storage.db";
inline constexpr int kKeyValueVersion = 1;

/// Storage in the SQLite file (created when missing). Fails with Error when
/// the file cannot be opened or carries a newer version.
std::unique_ptr<KeyValueStorage> openSqliteKeyValueStorage(const std::filesystem::path& file);

/// The storage of this process, opened on first use: the file in the data
/// folder, or storage in memory for this run when that cannot be opened.
KeyValueStorage& localKeyValueStorage();

/// Writes `value` under `key`, first copying a stored value that
/// `isReadable` rejects (unreadable, or written by another version) once to
/// the side key "{key}:unreadable:{timestamp}", so a rewrite never destroys
/// it. Returns false, writing nothing, when the side copy or the write fails.
bool setItemPreservingUnreadable(KeyValueStorage& storage, const std::string& key, const std::string& value,
                                 const std::function<bool(const std::string& stored)>& isReadable);

} // namespace kestrine
