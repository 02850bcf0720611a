#pragma once
// Where the interface's key-value storage comes from.

#include "persistence/KeyValueStorage.h"

#include <memory>

namespace kestrine::ui {

/// The local key-value storage for "kestrine:ui" and "kestrine:templates".
/// Until the on-disk storage is available this keeps the values in memory.
std::unique_ptr<KeyValueStorage> openPreferencesStorage();

} // namespace kestrine::ui
