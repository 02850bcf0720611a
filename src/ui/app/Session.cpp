#include "ui/app/Session.h"

#include "persistence/Autosave.h"

namespace kestrine::ui {

Session::Session(AppServices& services, AutosaveScheduler& autosave, FileDialogs& dialogs, const SessionHooks& hooks)
    : workbooks(autosave)
    , quantConfig(workbooks)
    , analysis(workbooks, quantConfig, hooks.analyzer)
    , analysisAdapter(analysis)
    , templates(services.storage)
    , actions(*services.notices, workbooks, quantConfig, autosave, dialogs)
{
    actions.setDownloadLocation(hooks.downloadLocation);
    actions.setLibrary(services.library, [host = hooks.dialogHost](const Workbook& file, const Workbook& stored) {
        return askAboutOlderCopy(host ? host() : nullptr, file, stored);
    });
    services.workbooks = &workbooks;
    services.quantConfig = &quantConfig;
    services.analysis = &analysisAdapter;
    services.actions = hooks.actions ? hooks.actions : &actions;
    services.selection = &selection;
    services.layoutBrush = &layoutBrush;
    services.templates = &templates;
    services.imports = &imports;
    // A plate confirmed while a workbook is open asks where it goes.
    imports.setDestinationQuestion(
        hooks.importDestination ? hooks.importDestination : [host = hooks.dialogHost](const QString& openWorkbook) {
            return askImportDestination(host ? host() : nullptr, openWorkbook);
        });
}

SessionServices::SessionServices(const AppParts& parts, SessionHooks hooks)
    : m_hooks(std::move(hooks))
{
    registerDefaultViews(m_views);
    services.storage = parts.storage;
    services.notices = parts.notices;
    services.views = &m_views;
    services.dialogs = parts.dialogs;
    services.library = parts.library;
    services.autosave = parts.autosave;
    services.resetSession = [this, &autosave = *parts.autosave, &dialogs = *parts.dialogs] {
        m_session.reset();
        m_session = std::make_unique<Session>(services, autosave, dialogs, m_hooks);
    };
    services.resetSession();
}

} // namespace kestrine::ui
