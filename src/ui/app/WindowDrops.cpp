#include "ui/app/WindowDrops.h"

#include "ui/app/LocalPaths.h"

#include <QMimeData>
#include <QUrl>

#include <filesystem>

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
        if (!url.isLocalFile()) {
            continue;
        }
        // Only the first local file counts; a folder or a device is no file.
        // The path is read from the URL's own bytes, so a name that is not
        // UTF-8 still names its file.
#ifdef Q_OS_WIN
        const std::filesystem::path path = localPath(url.toLocalFile());
#else
        const std::filesystem::path path = std::filesystem::path(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
#endif
        std::error_code ec;
        if (!path.is_absolute() || !std::filesystem::is_regular_file(path, ec)) {
            return std::nullopt;
        }
        return localPathText(path.lexically_normal());
    }
    return std::nullopt;
}

} // namespace kestrine::ui
