#pragma once
// What lives for the whole run, across Reload (storage, notices, dialogs,
// the library, the registry of view content), and what a view is built with.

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
class LibraryDatabase;
} // namespace kestrine

namespace kestrine::ui {

class AppNotices;
class Desktop;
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

/// What lives for the whole run, across every Reload: the preferences, the
/// notices, the dialogs, autosave, the library and the content of each view.
/// The stores and workbook-side services of the current session are the
/// Session's (see Session.h).
struct AppServices {
    AppServices(AppNotices& notices, FileDialogs& dialogs, Desktop& desktop, AutosaveScheduler& autosave,
                ViewRegistry& views)
        : notices(notices)
        , dialogs(dialogs)
        , desktop(desktop)
        , autosave(autosave)
        , views(views)
    {
    }

    KeyValueStorage* storage = nullptr; // none: preferences in memory only
    AppNotices& notices;
    FileDialogs& dialogs;        // the workbook file dialogs and downloads
    Desktop& desktop;            // the import and plain choosers, the Downloads and other folders
    AutosaveScheduler& autosave; // writes into `library`
    ViewRegistry& views;
    LibraryDatabase* library = nullptr; // the workbooks kept on this computer; none: no library
};

struct Session;

/// What a view is built with: the run's services, the current session's
/// stores and the router. A view takes what it needs of them as references
/// in its constructor and keeps nothing else of the context.
struct ViewContext {
    AppServices& services;
    Session& session;
    Navigator& navigator;
};

} // namespace kestrine::ui
