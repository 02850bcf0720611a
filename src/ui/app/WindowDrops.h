#pragma once
// Files handed to the window from outside: dropped anywhere on it, or named
// on the command line. A .kestrine workbook opens and the Analyse view
// shows it; any other file starts an import in the Import view.

#include <QString>

#include <optional>

class QMimeData;

namespace kestrine::ui {

class AppActions;
struct AppServices;
class Navigator;

/// True for a name ending in ".kestrine" (any case).
bool isWorkbookFileName(const QString& path);

/// The first local, regular file among dropped data, or nothing.
std::optional<QString> droppedFile(const QMimeData* data);

/// Opens `path` as a workbook or starts its import, then shows the view
/// that deals with it. Open failures become the window's notice.
void openGivenFile(const AppServices& services, AppActions& actions, Navigator& navigator, const QString& path);

} // namespace kestrine::ui
