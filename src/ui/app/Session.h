#pragma once
// The one place a window's stores, services and actions are built: the
// application, the interface tests and the widget benchmarks all build
// theirs here, swapping in what they need through the hooks.

#include "store/ActivePlateAnalysis.h"
#include "store/LayoutBrushStore.h"
#include "store/QuantConfigStore.h"
#include "store/SelectionStore.h"
#include "store/TemplateStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/AppServices.h"
#include "ui/app/WorkbookActions.h"
#include "ui/views/import/ImportSession.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kestrine {
class AutosaveScheduler;
class FileDialogs;
class KeyValueStorage;
class LibraryDatabase;
} // namespace kestrine

namespace kestrine::ui {

class AppNotices;
class Desktop;

/// What a session takes in place of its usual parts.
struct SessionHooks {
    /// The analysis of the active plate (counting, timed); empty: the full
    /// quantitation.
    ActivePlateAnalysis::Analyzer analyzer;
    /// Stands in for the session's workbook actions (a recording fake);
    /// null: the session's own.
    AppActions* actions = nullptr;
    /// The widget questions are asked over (which copy to keep); empty or
    /// null: no parent.
    std::function<QWidget*()> dialogHost;
    /// Where a plate confirmed while a workbook is open goes; empty: the
    /// user is asked over the dialog host.
    DestinationQuestion importDestination;
    /// Where the last download went, for the notice after a save fell back
    /// to one; empty: said without a place.
    std::function<QString()> downloadLocation;
};

/// What Reload builds anew: every store and the workbook-side services,
/// with no workbook open. A view is handed the members it needs; a new
/// store or service is one member here.
struct Session {
    explicit Session(const AppServices& services, const SessionHooks& hooks = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    WorkbookStore workbooks;
    QuantConfigStore quantConfig;
    // The active plate's one analysis outcome, shown by every view.
    ActivePlateAnalysis analysis;
    // One well selection, layout brush and template list for every view.
    SelectionStore selection;
    LayoutBrushStore layoutBrush;
    TemplateStore templates;
    WorkbookActions workbookActions;
    /// The workbook-side actions the views use: `workbookActions`, or what
    /// the hooks put in their place.
    AppActions& actions;
    ImportSession imports{workbooks};
};

/// What outlives the window and every Reload of it; each must outlive the
/// SessionServices built over it.
struct AppParts {
    KeyValueStorage* storage; // null: preferences in memory only
    AppNotices& notices;
    FileDialogs& dialogs;
    Desktop& desktop;
    AutosaveScheduler& autosave; // the session's workbook store writes through it
    LibraryDatabase* library;    // null: no library for the views and the actions
};

/// What a window is built over: the run's services, the content of every
/// view, and the current Session, which `resetSession` builds anew.
class SessionServices {
public:
    explicit SessionServices(const AppParts& parts, SessionHooks hooks = {});
    SessionServices(const SessionServices&) = delete;
    SessionServices& operator=(const SessionServices&) = delete;

    /// The current session (a new one after each Reload).
    Session& session() const { return *m_session; }
    /// Drops the current session and builds a new one with no workbook
    /// open. Every view over the old one must be gone.
    void resetSession();

private:
    ViewRegistry m_views; // before `services`, which refers to it

public:
    AppServices services;

private:
    SessionHooks m_hooks;
    std::unique_ptr<Session> m_session;
};

} // namespace kestrine::ui
