#pragma once
// What lives for the whole run, across Reload: storage, notices, the
// workbook-side actions and stores, and the registry of view content.

#include "persistence/KeyValueStorage.h"
#include "ui/app/Route.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>

class QWidget;

namespace kestrine {
class FileDialogs;
class LayoutBrushStore;
class QuantConfigStore;
class SelectionStore;
class TemplateStore;
class WorkbookStore;
} // namespace kestrine

namespace kestrine::ui {

class AppActions;
class AppNotices;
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

/// The content every view of this build shows (empty states, gallery).
void registerDefaultViews(ViewRegistry& registry);

struct AppServices {
    KeyValueStorage* storage = nullptr; // null: preferences in memory only
    AppNotices* notices = nullptr;
    AppActions* actions = nullptr;
    ViewRegistry* views = nullptr;
    WorkbookStore* workbooks = nullptr;      // null in tests without a workbook side
    QuantConfigStore* quantConfig = nullptr; // writes through to `workbooks`
    // One well selection, layout brush and template list for every view.
    SelectionStore* selection = nullptr;
    LayoutBrushStore* layoutBrush = nullptr;
    TemplateStore* templates = nullptr;
    FileDialogs* dialogs = nullptr; // file choosers and downloads
    /// Starts an import of a reader file in the Import view (a window-wide
    /// drop, `kestrine FILE`); empty until the import side is built.
    std::function<void(const QString& path)> startImport;
};

struct ViewContext {
    AppServices& services;
    Navigator& navigator;
};

} // namespace kestrine::ui
