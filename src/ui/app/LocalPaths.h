#pragma once
// Local file paths between Qt text and the file system. A path is bytes; its
// QString keeps bytes that are not UTF-8 as lone surrogates (see
// util/FileNameBytes.h), so a file whose name is not UTF-8 still opens.
// Everything that takes a path from the command line, a drop or a dialog and
// everything that hands one to the core goes through these.

#include <QByteArray>
#include <QString>

#include <filesystem>

namespace kestrine::ui {

/// The path named by the text.
std::filesystem::path localPath(const QString& text);
/// Text for a path's bytes.
QString localPathText(const std::filesystem::path& path);
QString localPathText(const QByteArray& bytes);

} // namespace kestrine::ui
