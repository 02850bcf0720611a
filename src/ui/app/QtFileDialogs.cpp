/*
 * Runs the open and save dialogs and writes downloads, turning Qt text into file system paths on
 * the way out. Opening goes through chooseFileToOpen, which the desktop's own choosers share.
 * Downloads show no dialog: saveDownload settles on a folder, creates it if needed and leaves the
 * naming to writeDownload. An empty dialog result means the user cancelled and becomes nullopt.
 */
#include "ui/app/QtFileDialogs.h"

#include "persistence/Downloads.h"
#include "persistence/WorkbookFile.h"
#include "ui/app/LocalPaths.h"
#include "ui/app/WindowBack.h"
#include "util/Error.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrine::ui {

namespace {

QString filterFor(const FileType& type)
{
    // Both values go into one arg call, so a percent sign in the description is not taken for a
    // placeholder. "Table" with ".csv" gives "Table (*.csv)".
    return QStringLiteral("%1 (*%2)")
        .arg(QString::fromStdString(type.description), QString::fromStdString(type.extension));
}

std::filesystem::path toPath(const QString& file)
{
    return localPath(file);
}

} // namespace

QString existingStartFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation can name a folder that does not exist, hence the check on disk.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::currentPath();
}

std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title, const QString& filter)
{
    // A named local, so it lives until the dialog has closed and the function returns.
    const WindowBack back(parent);
    const QString file = QFileDialog::getOpenFileName(parent, title, existingStartFolder(), filter);
    return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

QString downloadsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    // mkpath also succeeds when the folder is already there, so it can run before each download.
    if (!QDir().mkpath(folder)) {
        fail("Could not create the Downloads folder.");
    }
    return folder;
}

std::filesystem::path saveDownload(std::string_view fileName, std::string_view bytes, const QString& folder)
{
    QString into = folder;
    if (into.isEmpty()) {
        into = downloadsFolder();
    } else if (!QDir().mkpath(into)) {
        fail("Could not create the folder " + into.toStdString() + ".");
    }
    return writeDownload(toPath(into), fileName, bytes);
}

QString fileDialogTitle(bool save, const FileType& type)
{
    // The workbook type is recognised by its extension alone and gets a fixed word. Other types
    // use their description with a small first letter: "Layout file" becomes "Open layout file".
    QString what = type.extension == kWorkbookFileType.extension ? QStringLiteral("workbook")
                                                                 : QString::fromStdString(type.description);
    // An empty description has no first character to change.
    if (!what.isEmpty()) {
        what[0] = what[0].toLower();
    }
    return (save ? QStringLiteral("Save ") : QStringLiteral("Open ")) + what;
}

QWidget* QtFileDialogs::dialogParent() const
{
    // m_parent turns null by itself when its widget is destroyed, and the active window then takes
    // over. If there is none either, the dialog opens without a parent.
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

std::optional<std::filesystem::path> QtFileDialogs::showSaveDialog(const std::string& suggestedName,
                                                                   const FileType& type)
{
    // The suggestion is a full path, which sets both the starting folder and the proposed name.
    const QString suggested = QDir(existingStartFolder()).filePath(QString::fromStdString(suggestedName));
    const WindowBack back(dialogParent());
    QString file = QFileDialog::getSaveFileName(dialogParent(), fileDialogTitle(true, type), suggested,
                                                filterFor(type));
    if (file.isEmpty()) {
        return std::nullopt;
    }
    const QString extension = QString::fromStdString(type.extension);
    if (!extension.isEmpty() && !file.endsWith(extension, Qt::CaseInsensitive)) {
        file += extension;
    }
    return toPath(file);
}

std::optional<std::filesystem::path> QtFileDialogs::showOpenDialog(const FileType& type)
{
    const std::optional<QString> file = chooseFileToOpen(dialogParent(), fileDialogTitle(false, type), filterFor(type));
    if (!file) {
        return std::nullopt;
    }
    return toPath(*file);
}

void QtFileDialogs::download(std::string_view bytes, const std::string& fileName, const std::string&)
{
    // The media type is ignored. The stored path changes only when saveDownload returns, so after
    // a failure it still names the previous download.
    m_lastDownload = saveDownload(fileName, bytes);
}

} // namespace kestrine::ui
