#pragma once
// The Layout inspector's layout file: Export CSV to the downloads folder,
// Import CSV through the file chooser, and the rows an import skipped.

#include "store/LayoutEditor.h"

#include <QObject>

#include <filesystem>
#include <string>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace kestrine {
class FileDialogs;
} // namespace kestrine

namespace kestrine::ui {

class AppNotices;

class LayoutFilePanel : public QObject {
    Q_OBJECT
public:
    /// Its controls go into `into`, parented to `owner`.
    LayoutFilePanel(FileDialogs& dialogs, AppNotices& notices, LayoutEditor& editor, QWidget* owner, QVBoxLayout* into,
                    QObject* parent);

    /// Imports a layout file as the Import CSV button does after the chooser.
    void importLayoutFile(const std::filesystem::path& path);
    /// Exports the active layout as the Export CSV button does.
    void exportLayoutFile();

private:
    void syncSkipped();

    FileDialogs& m_dialogs;
    AppNotices& m_notices;
    LayoutEditor& m_editor;
    QWidget* m_skipped;
    std::vector<std::string> m_importErrors;
    std::size_t m_importProblemLines = 0; // every line with a problem, beyond those listed
};

} // namespace kestrine::ui
