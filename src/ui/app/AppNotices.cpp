#include "ui/app/AppNotices.h"

#include "ui/app/AppActions.h"

namespace kestrine::ui {

void AppNotices::setLibraryProblem(const QString& message)
{
    m_libraryHealth = message;
    emit changed();
}

void AppNotices::clearLibraryProblem()
{
    if (m_libraryHealth) {
        m_libraryHealth.reset();
        emit changed();
    }
}

void AppNotices::showNotice(const Notice& notice)
{
    m_notice = notice;
    emit changed();
}

void AppNotices::clearNotice()
{
    if (m_notice) {
        m_notice.reset();
        emit changed();
    }
}

PendingAppActions::PendingAppActions(AppNotices& notices, QObject* parent)
    : AppActions(parent)
    , m_notices(notices)
{
}

void PendingAppActions::saveWorkbook(bool)
{
    // No workbook can be open yet, so there is nothing to save.
}

void PendingAppActions::openWorkbookFromDialog()
{
    m_notices.showNotice({Tone::Info, QStringLiteral("Not available yet"),
                          QStringLiteral("Opening .kestrine workbook files is not available in this build yet.")});
}

void PendingAppActions::openWorkbookFile(const QString& path)
{
    m_notices.showNotice({Tone::Info, QStringLiteral("Not available yet"),
                          QStringLiteral("Could not open %1: opening .kestrine workbook files is not available "
                                         "in this build yet.")
                              .arg(path)});
}

bool PendingAppActions::openDemo(DemoId)
{
    m_notices.showNotice({Tone::Info, QStringLiteral("Not available yet"),
                          QStringLiteral("The demo workbooks are not available in this build yet.")});
    return false;
}

void PendingAppActions::chooseImportFile()
{
    m_notices.showNotice({Tone::Info, QStringLiteral("Not available yet"),
                          QStringLiteral("Importing plate-reader files is not available in this build yet.")});
}

} // namespace kestrine::ui
