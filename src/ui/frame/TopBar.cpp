#include "ui/frame/TopBar.h"

#include "ui/app/AppActions.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/TextLabel.h"
#include "ui/frame/AboutDialog.h"

#include <QHBoxLayout>

namespace kestrine::ui {

TopBar::TopBar(AppActions& actions, QWidget* dialogHost, QWidget* parent)
    : Surface(parent, Token::Surface, Surface::Bottom)
    , m_actions(actions)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 1);
    row->setSpacing(8);
    auto* product = new TextLabel(QStringLiteral("Kestrine"), this, TextSize::Micro, Token::InkMuted, kWeightMedium,
                                  FontFamily::Mono);
    product->setMicroCaps(true);
    auto* slash = new TextLabel(QStringLiteral("/"), this, TextSize::Sm, Token::InkFaint);
    slash->setAccessibleName(QString()); // decorative
    slash->setAccessibleDescription(QStringLiteral("hidden"));
    m_title = new TextLabel(QString(), this, TextSize::Sm, Token::Ink, kWeightMedium);
    m_title->setAccessibleDescription(QStringLiteral("Current view")); // its name stays the title it shows
    row->addWidget(product);
    row->addWidget(slash);
    row->addWidget(m_title);
    row->addStretch(1);
    m_status = new TextLabel(QString(), this, TextSize::Xs, Token::InkMuted);
    m_status->setAccessibleDescription(QStringLiteral("Workbook status"));
    row->addWidget(m_status);
    m_aboutButton = new IconButton(IconName::Info, QStringLiteral("About Kestrine"), this, ButtonVariant::Ghost,
                                   ControlSize::Sm);
    row->addWidget(m_aboutButton);
    m_dialogHost = dialogHost;
    connect(m_aboutButton, &QAbstractButton::clicked, this, [this] { aboutDialog()->open(); });
    connect(&m_actions, &AppActions::workbookChanged, this, &TopBar::refreshStatus);
    refreshStatus();
}

AboutDialog* TopBar::aboutDialog()
{
    if (!m_about) {
        m_about = new AboutDialog(m_dialogHost);
    }
    return m_about;
}

bool TopBar::aboutOpen() const
{
    return m_about && m_about->isOpen();
}

void TopBar::setView(ViewId view)
{
    m_title->setText(viewTitle(view));
}

QString TopBar::statusText(AppActions& actions)
{
    const auto status = actions.status();
    if (!status) {
        return QStringLiteral("No workbook open");
    }
    QString text = status->workbookName;
    if (status->plateName) {
        // A workbook named after its only plate names it once.
        if (*status->plateName != status->workbookName) {
            text += QStringLiteral(" · ") + *status->plateName;
        }
        text += QStringLiteral(" · %1-well").arg(status->plateFormat);
    }
    return text;
}

void TopBar::refreshStatus()
{
    m_status->setText(statusText(m_actions));
}

} // namespace kestrine::ui
