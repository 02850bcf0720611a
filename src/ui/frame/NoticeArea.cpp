/*
 * Shows up to two callouts, one for library health and one for the workbook notice, and hides
 * itself when neither is set. AppNotices holds the state: each change runs sync, and Dismiss only
 * clears the notice there.
 */
#include "ui/frame/NoticeArea.h"

#include "ui/app/AppNotices.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"

#include <QVBoxLayout>

namespace kestrine::ui {

NoticeArea::NoticeArea(AppNotices& notices, QWidget* parent)
    : QWidget(parent)
    , m_notices(notices)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    m_health = new Callout(Tone::Warn, QString(), this, QStringLiteral("Your work is not being saved"));
    m_health->setAccessibleName(QStringLiteral("Library problem"));
    m_notice = new Callout(Tone::Warn, QString(), this);
    m_notice->setAccessibleName(QStringLiteral("Workbook notice"));
    auto* dismiss = new Button(QStringLiteral("Dismiss"), m_notice, ButtonVariant::Ghost, ControlSize::Sm);
    connect(dismiss, &QAbstractButton::clicked, &m_notices, &AppNotices::clearNotice);
    m_notice->addAction(dismiss);
    column->addWidget(m_health);
    column->addWidget(m_notice);
    connect(&m_notices, &AppNotices::changed, this, &NoticeArea::sync);
    sync();
}

// Copies the whole state every time, so it can be called in any order and repeatedly.
// heightChanged comes last because the frame's layout checks whether this area is visible and
// measures it with the new text.
void NoticeArea::sync()
{
    const auto& health = m_notices.libraryHealth();
    m_health->setVisible(health.has_value());
    if (health) {
        m_health->setMessage(*health);
    }
    const auto& notice = m_notices.notice();
    m_notice->setVisible(notice.has_value());
    if (notice) {
        m_notice->setTone(notice->tone);
        m_notice->setTitle(notice->title);
        m_notice->setMessage(notice->text);
    }
    setVisible(health.has_value() || notice.has_value());
    emit heightChanged();
}

} // namespace kestrine::ui
