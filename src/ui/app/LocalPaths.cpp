/*
 * Converts paths in both directions through UTF-16 with one pair of helpers, so a name turned into
 * text leads back to the same file.
 */
#include "ui/app/LocalPaths.h"

#include "util/FileNameBytes.h"

namespace kestrine::ui {

std::filesystem::path localPath(const QString& text)
{
    return std::filesystem::path(fileNameFromUtf16(text.toStdU16String()));
}

QString localPathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(fileNameToUtf16(path.native()));
}

QString localPathText(const QByteArray& bytes)
{
    return QString::fromStdU16String(fileNameToUtf16(std::string_view(bytes.constData(), bytes.size())));
}

} // namespace kestrine::ui
