#pragma once
// Files handed to the window from outside: which of the dropped files
// counts, and which file is a workbook (see AppWindow::openFile).

#include <QString>

#include <optional>

class QMimeData;

namespace kestrine::ui {

/// True for a name ending in ".kestrine" (any case).
bool isWorkbookFileName(const QString& path);

/// The first local, regular file among dropped data, or nothing.
std::optional<QString> droppedFile(const QMimeData* data);

} // namespace kestrine::ui
