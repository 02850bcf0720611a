#pragma once
// What lives for the whole run, across Reload: storage, notices, the
// workbook-side actions and stores, and the registry of view content.

#include "persistence/KeyValueStorage.h"
#include "ui/app/Route.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>

class QWidget;

namespace kestrine {
class AutosaveScheduler;
class FileDialogs;
class LayoutBrushStore;
class LibraryDatabase;
class QuantConfigStore;
class SelectionStore;
class TemplateStore;
class WorkbookStore;
} // namespace kestrine

namespace kestrine::ui {

class ActivePlateAnalysisAdapter;
class AppActions;
class AppNotices;
class ImportSession;
class Navigator;

enum class Slot { Main, Inspector, Drawer };

struct ViewContext;
using ViewFactory = std::function<QWidget*(ViewContext& context)>;

/// Which widget fills each view's main, inspector and drawer slot.
class ViewRegistry {
public:
    void set(ViewId view, Slot slot, ViewFactory factory) { m_factories[{view, slot}] = std::move(factory); }
    /// The factory for a slot, or an empty function when none is registered.
    ViewFactory get(ViewId view, Slot slot) const
    {
        auto it = m_factories.find({view, slot});
        return it == m_factories.end() ? ViewFactory() : it->second;
    }

private:
    std::map<std::pair<ViewId, Slot>, ViewFactory> m_factories;
};

/// The content every view of this build shows (the views, the gallery).
void registerDefaultViews(ViewRegistry& registry);

/// Filled by the session (SessionServices): every pointer is set, `library`
/// only where there is a library.
struct AppServices {
    KeyValueStorage* storage = nullptr; // null: preferences in memory only
    AppNotices* notices = nullptr;
    AppActions* actions = nullptr;
    ViewRegistry* views = nullptr;
    WorkbookStore* workbooks = nullptr;
    QuantConfigStore* quantConfig = nullptr; // writes through to `workbooks`
    // One well selection, layout brush and template list for every view.
    SelectionStore* selection = nullptr;
    LayoutBrushStore* layoutBrush = nullptr;
    TemplateStore* templates = nullptr;
    FileDialogs* dialogs = nullptr; // file choosers and downloads
    /// The active plate's one analysis outcome, for every view that shows it.
    ActivePlateAnalysisAdapter* analysis = nullptr;
    /// Starts an import of a reader file in the Import view (a window-wide
    /// drop, `kestrine FILE`); empty until the import side is built.
    std::function<void(const QString& path)> startImport;
    LibraryDatabase* library = nullptr;    // the workbooks kept on this computer
    AutosaveScheduler* autosave = nullptr; // writes into `library`
    /// Rebuilds every store and workbook-side service with no workbook open
    /// (Reload); empty when the stores live as long as the window.
    std::function<void()> resetSession;
    /// The plain file chooser for a workbook file (.kestrine or JSON), used
    /// when the open dialog gives nothing; empty: Qt's own file dialog.
    std::function<std::optional<QString>()> chooseWorkbookFile;
    /// The import the Import view presents.
    ImportSession* imports = nullptr;
    /// Offers a reader file to import (tests); empty: the platform's chooser.
    std::function<std::optional<QString>()> chooseImportFile;
    /// Where downloads are written (tests); empty: the Downloads folder.
    std::function<QString()> downloadFolder;
    /// Shows a folder in the file manager (tests); empty: the platform's.
    std::function<void(const QString& folder)> showFolder;
};

struct ViewContext {
    AppServices& services;
    Navigator& navigator;
};

} // namespace kestrine::ui
