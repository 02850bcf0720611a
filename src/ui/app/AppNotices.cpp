/*
 * Holds both notices and emits changed() on every set, even for an equal value, but on a clear
 * only when there was something to remove.
 */
#include "ui/app/AppNotices.h"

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

} // namespace kestrine::ui
