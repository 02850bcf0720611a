/*
 * Shows the product name, the current view's title, the workbook status and the About button, with
 * a plate switcher when the workbook has more than one plate. Each workbookChanged signal runs
 * refreshStatus, which first brings the switcher up to date and then words the label to suit it. A
 * plate chosen in the switcher goes to AppActions::setActivePlate.
 */
#include "ui/frame/TopBar.h"

#include "ui/app/AppActions.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Select.h"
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
    m_statusRow = row;
    m_aboutButton = new IconButton(IconName::Info, QStringLiteral("About Kestrine"), this, ButtonVariant::Ghost,
                                   ControlSize::Sm);
    row->addWidget(m_aboutButton);
    m_dialogHost = dialogHost;
    connect(m_aboutButton, &QAbstractButton::clicked, this, [this] { aboutDialog()->open(); });
    connect(&m_actions, &AppActions::workbookChanged, this, &TopBar::refreshStatus);
    // Fills the label for a workbook that is already open. It comes last because it uses m_status
    // and m_statusRow.
    refreshStatus();
}

// Built on the first call and kept; aboutOpen reads m_about directly, so asking does not build the
// dialog.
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

// Workbook "Run 1" with plate "A" of format 96 gives "Run 1 · A · 96-well"; if the plate is also
// named "Run 1", it gives "Run 1 · 96-well". With no plate name, the workbook name stands alone.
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
    // Must run first, as the text below depends on whether m_plates exists after the update.
    refreshPlateSwitcher();
    const auto status = m_actions.status();
    // With a switcher the label names the workbook and the switcher the plate.
    m_status->setText(m_plates && status ? status->workbookName + QStringLiteral(" ·") : statusText(m_actions));
}

void TopBar::refreshPlateSwitcher()
{
    const auto status = m_actions.status();
    QStringList options;
    std::vector<SelectOption> choices;
    if (status && status->plates.size() > 1) {
        for (const PlateEntry& plate : status->plates) {
            const QString label = QStringLiteral("%1 · %2-well").arg(plate.name).arg(plate.format);
            // Ids and labels go into one flat list, so a single comparison notices a plate added,
            // removed, reordered, renamed or changed in format.
            options << plate.id << label;
            choices.push_back({plate.id, label});
        }
    }
    // The Select is rebuilt only when the list differs, so other workbook changes leave it and its
    // focus alone. One plate or none gives an empty list, which removes the switcher.
    if (options != m_plateOptions) {
        m_plateOptions = options;
        const bool hadFocus = m_plates && m_plates->hasFocus();
        // Deleting the widget also takes it out of the row's layout, so the index of m_status is
        // looked up afresh for the new one.
        delete m_plates;
        m_plates = nullptr;
        if (!choices.empty()) {
            m_plates = new Select(std::move(choices), this);
            m_plates->setAccessibleName(QStringLiteral("Plate"));
            m_plates->setAccessibleDescription(QStringLiteral("Switches the plate the views work on"));
            m_plates->setFixedHeight(28);
            m_statusRow->insertWidget(m_statusRow->indexOf(m_status) + 1, m_plates);
            connect(m_plates, &Select::valueChanged, this, [this](const QString& id) {
                if (!m_syncingPlates) {
                    m_actions.setActivePlate(id);
                }
            });
            // Focus went with the old Select; the new one takes it back so that a keyboard user
            // keeps their place.
            if (hadFocus) {
                m_plates->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    if (m_plates && status) {
        // Runs even when the list is unchanged, since the active plate may have changed. The flag
        // keeps a valueChanged caused by setValue from being sent on to setActivePlate as if the
        // user had chosen it.
        m_syncingPlates = true;
        m_plates->setValue(status->activePlateId);
        m_syncingPlates = false;
    }
}

} // namespace kestrine::ui
