/*
 * Lays out one list entry, its texts on the left and its controls on the right, and turns clicks
 * into signals that carry the row number of the last bind(). The widget holds no link to the
 * model: bind() hands it everything it shows and may be called again for another entry. The full
 * name stays in m_name, while the label holds only what fits, worked out anew after each bind and
 * resize.
 */
#include "ui/views/library/LibraryEntryRow.h"

#include "ui/controls/Button.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kestrine::ui {

LibraryEntryRow::LibraryEntryRow(QWidget* parent)
    : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 8, 12, 8);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_nameLabel = new TextLabel(QString(), this, TextSize::Sm, Token::Ink, kWeightMedium);
    // Ignored keeps the text's length out of the layout, so a long name is cut instead of widening
    // the row, and setting the cut text does not change the width it was cut for.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_summary = new TextLabel(QString(), this, TextSize::Xs, Token::InkMuted);
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_nameLabel);
    texts->addWidget(m_summary);
    line->addLayout(texts, 1);

    m_open = new Button(QStringLiteral("Open"), this, ButtonVariant::Secondary, ControlSize::Sm);
    m_delete = new IconButton(IconName::Trash, QString(), this, ButtonVariant::Ghost, ControlSize::Sm);
    m_delete->setIconSide(14);
    m_confirm = new Button(QStringLiteral("Delete for good"), this, ButtonVariant::Danger, ControlSize::Sm);
    m_cancel = new Button(QStringLiteral("Cancel"), this, ButtonVariant::Ghost, ControlSize::Sm);
    // The same order as controls(), so the tab order built from that list runs left to right.
    for (QWidget* control : controls()) {
        line->addWidget(control);
    }
    // The lambdas read m_row at the moment of the click, so the connections stay right when the
    // widget is bound to another row.
    connect(m_open, &QAbstractButton::clicked, this, [this] { emit openClicked(m_row); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteClicked(m_row); });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { emit confirmClicked(m_row); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { emit cancelClicked(m_row); });
    bind(-1, QString(), QString(), false);
}

QList<QWidget*> LibraryEntryRow::controls() const
{
    return {m_open, m_delete, m_confirm, m_cancel};
}

void LibraryEntryRow::bind(int row, const QString& name, const QString& summary, bool confirming)
{
    m_row = row;
    m_name = name;
    setAccessibleName(name);
    m_nameLabel->setAccessibleName(name); // the whole name, however the line is cut
    m_summary->setText(summary);
    m_delete->setAccessibleName(QStringLiteral("Delete %1").arg(name));
    m_delete->setToolTip(m_delete->accessibleName());
    m_delete->setVisible(!confirming);
    m_confirm->setVisible(confirming);
    m_cancel->setVisible(confirming);
    layout()->activate(); // the name's room follows the buttons shown
    elideName();
}

void LibraryEntryRow::elideName()
{
    // A width below zero counts as no room.
    const int room = std::max(0, m_nameLabel->width());
    const QString shown = m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideRight, room);
    m_nameLabel->setText(shown);
    // The tooltip gives the whole name only when the label had to cut it.
    m_nameLabel->setToolTip(shown == m_name ? QString() : m_name);
}

void LibraryEntryRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideName();
}

void LibraryEntryRow::keyPressEvent(QKeyEvent* event)
{
    // Escape withdraws this entry's confirmation.
    if (event->key() == Qt::Key_Escape && m_cancel->isVisible()) {
        emit cancelClicked(m_row);
        return;
    }
    // QWidget ignores the key, so an Escape with nothing to withdraw goes on to the parent.
    QWidget::keyPressEvent(event);
}

} // namespace kestrine::ui
