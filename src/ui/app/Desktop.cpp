/*
 * Opens the platform's choosers and file manager through the shared helpers. Each request passes
 * straight through and nothing is remembered between calls.
 */
#include "ui/app/Desktop.h"

#include "ui/app/FileManager.h"
#include "ui/app/QtFileDialogs.h"

namespace kestrine::ui {

std::optional<QString> PlatformDesktop::chooseReaderFile(QWidget* parent)
{
    // Upper-case patterns stand beside the lower-case ones because a chooser may match names
    // case-sensitively.
    return chooseFileToOpen(
        parent, QStringLiteral("Choose a plate-reader file"),
        QStringLiteral("Plate-reader exports (*.csv *.tsv *.txt *.xlsx *.xls *.CSV *.TSV *.TXT *.XLSX *.XLS)"));
}

std::optional<QString> PlatformDesktop::chooseWorkbookFile(QWidget* parent)
{
    return chooseFileToOpen(parent, QStringLiteral("Choose a workbook file"),
                            QStringLiteral("Kestrine workbook (*.kestrine *.json)"));
}

bool PlatformDesktop::showFolder(const QString& folder)
{
    return showFolderInFileManager(folder);
}

} // namespace kestrine::ui
