/*
 * Checks that the path is an existing folder, then hands it to the desktop as a file URL.
 */
#include "ui/app/FileManager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kestrine::ui {

bool showFolderInFileManager(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace kestrine::ui
