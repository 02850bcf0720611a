#pragma once
// What the views ask of the desktop besides the workbook file dialogs: a
// file to import or to open, the folder downloads go into, and a folder
// shown in the file manager. The application answers with the platform's
// own (PlatformDesktop); tests answer for it.

#include <QString>

#include <optional>

class QWidget;

namespace kestrine::ui {

class Desktop {
public:
    virtual ~Desktop() = default;

    /// A plate-reader export to import, chosen over `parent`; none when
    /// the user cancels.
    virtual std::optional<QString> chooseReaderFile(QWidget* parent) = 0;
    /// A workbook file (.kestrine or JSON) from the plain chooser, over
    /// `parent`; none when the user cancels.
    virtual std::optional<QString> chooseWorkbookFile(QWidget* parent) = 0;
    /// Where downloads are written; empty: the user's Downloads folder.
    virtual QString downloadFolder() = 0;
    /// Shows `folder` in the file manager; false when the desktop did not
    /// take the request.
    virtual bool showFolder(const QString& folder) = 0;
};

/// The platform's file chooser, Downloads folder and file manager.
class PlatformDesktop final : public Desktop {
public:
    std::optional<QString> chooseReaderFile(QWidget* parent) override;
    std::optional<QString> chooseWorkbookFile(QWidget* parent) override;
    QString downloadFolder() override { return {}; }
    bool showFolder(const QString& folder) override;
};

} // namespace kestrine::ui
