/*
 * Picks one file out of dropped data and sends a given path either to the workbook actions or to
 * the import, judging by its name alone. The contents are not looked at here.
 */
#include "ui/app/WindowDrops.h"

#include "ui/app/AppActions.h"
#include "ui/app/AppServices.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kestrine::ui {

bool isWorkbookFileName(const QString& path)
{
    return path.endsWith(QStringLiteral(".kestrine"), Qt::CaseInsensitive);
}

std::optional<QString> droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        // Web links are skipped, so a local file after them is still found.
        if (!url.isLocalFile()) {
            continue;
        }
        // Only the first local file counts; a folder or a device is no file.
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile()) {
            return std::nullopt;
        }
        return info.absoluteFilePath();
    }
    return std::nullopt;
}

void openGivenFile(AppServices& services, Navigator& navigator, const QString& path)
{
    if (isWorkbookFileName(path)) {
        // The view changes only after a successful open; on failure the user stays where they
        // were.
        if (services.actions && services.actions->openWorkbookFile(path).opened()) {
            navigator.navigateTo(ViewId::Analyze);
        }
        return;
    }
    // The Import view is selected before the import starts.
    navigator.navigateTo(ViewId::Import);
    if (services.startImport) {
        services.startImport(path);
    }
}

} // namespace kestrine::ui
