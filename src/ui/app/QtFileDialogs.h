#pragma once
// The platform's file dialogs for workbook files, and downloads into the
// user's Downloads folder.

#include "persistence/FileDialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kestrine::ui {

/// Where a file dialog starts: the Documents folder when it exists, else
/// the home folder, else the working folder; never a path that is not there.
QString existingStartFolder();

/// The one chooser of a file to open: a dialog over `parent` titled
/// `title`, starting in the existing start folder, showing `filter`
/// ("Plate-reader exports (*.csv …)"). None when the user cancels.
std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title, const QString& filter);

/// Where downloads go: the user's Downloads folder, else the home folder,
/// created when missing. Fails with Error when it cannot be made.
QString downloadsFolder();

/// The one download path: writes the bytes into `folder` (the downloads
/// folder when empty) under a safe name that takes no existing file, and
/// returns the path written. Fails with Error.
std::filesystem::path saveDownload(std::string_view fileName, std::string_view bytes, const QString& folder = {});

/// A dialog's title for a file type: "Open workbook", "Open layout file",
/// "Save workbook", ….
QString fileDialogTitle(bool save, const FileType& type);

class QtFileDialogs final : public FileDialogs {
public:
    /// Dialogs open over `parent` (or the active window when null).
    explicit QtFileDialogs(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    bool hasSaveDialog() const override { return true; }
    bool hasOpenDialog() const override { return true; }
    std::optional<std::filesystem::path> showSaveDialog(const std::string& suggestedName,
                                                        const FileType& type) override;
    std::optional<std::filesystem::path> showOpenDialog(const FileType& type) override;
    /// Writes the bytes into the Downloads folder under a safe form of the
    /// file name, with " (1)", " (2)", ... before the extension when that
    /// name is taken.
    void download(std::string_view bytes, const std::string& fileName, const std::string& mediaType) override;

    /// The file the last download wrote.
    const std::filesystem::path& lastDownload() const { return m_lastDownload; }

private:
    QWidget* dialogParent() const;

    QPointer<QWidget> m_parent;
    std::filesystem::path m_lastDownload;
};

} // namespace kestrine::ui
