#pragma once
// Shows a folder of this computer in the platform's file manager (through
// Qt's platform services: the desktop portal or the desktop's own opener).
// Only folders the program itself chose are ever shown, never a path read
// from a file.

#include <QString>

namespace kestrine::ui {

/// True when the platform took the request.
bool showFolderInFileManager(const QString& folder);

} // namespace kestrine::ui
