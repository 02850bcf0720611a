/*
 * Builds a window's stores and actions over the long-lived services and rebuilds them as one set
 * on reload. The hooks are kept by SessionServices and applied again to each new Session, so
 * replaced parts survive a reload.
 */
#include "ui/app/Session.h"

#include "persistence/Autosave.h"

namespace kestrine::ui {

Session::Session(const AppServices& services, const SessionHooks& hooks)
    : workbooks(services.autosave)
    , quantConfig(workbooks)
    , analysis(workbooks, quantConfig, hooks.analyzer)
    , templates(services.storage)
    , workbookActions(services.notices, workbooks, quantConfig, services.autosave, services.dialogs)
    , actions(hooks.actions ? *hooks.actions : workbookActions)
{
    workbookActions.setDownloadLocation(hooks.downloadLocation);
    workbookActions.setLibrary(services.library,
                               [host = hooks.dialogHost](const Workbook& file, const Workbook& stored) {
                                   // The host is looked up when the question is asked, so it may
                                   // be created after the session.
                                   return askAboutOlderCopy(host ? host() : nullptr, file, stored);
                               });
    // A plate confirmed while a workbook is open asks where it goes.
    imports.setDestinationQuestion(
        hooks.importDestination ? hooks.importDestination : [host = hooks.dialogHost](const QString& openWorkbook) {
            return askImportDestination(host ? host() : nullptr, openWorkbook);
        });
}

SessionServices::SessionServices(const AppParts& parts, SessionHooks hooks)
    : services(parts.notices, parts.dialogs, parts.desktop, parts.autosave, m_views)
    , m_hooks(std::move(hooks))
{
    registerDefaultViews(m_views);
    // Both pointers must be set before resetSession, because the Session constructor reads them.
    services.storage = parts.storage;
    services.library = parts.library;
    resetSession();
}

void SessionServices::resetSession()
{
    // The old session goes first; otherwise two workbook stores would briefly share one autosave
    // scheduler.
    m_session.reset();
    m_session = std::make_unique<Session>(services, m_hooks);
}

} // namespace kestrine::ui
