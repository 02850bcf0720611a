#pragma once
// Where the interface's key-value storage comes from.

#include "persistence/KeyValueStorage.h"

namespace kestrine::ui {

/// The local key-value storage for "kestrine:ui" and "kestrine:templates":
/// the file in the data folder, or memory for this run when it cannot be
/// opened. Owned by the process.
KeyValueStorage* openPreferencesStorage();

} // namespace kestrine::ui
