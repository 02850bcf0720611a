/*
 * Shows a fixed 440 by 220 px box in the middle of the view, with a button that asks AppActions to
 * choose a file. The view itself paints the fill and the dashed frame behind the box, whose child
 * widgets are then drawn on top.
 */
#include "ui/views/ImportDropZone.h"

#include "ui/app/AppActions.h"
#include "ui/app/ErrorGuard.h"
#include "ui/controls/Button.h"
#include "ui/controls/Icon.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

ImportDropZone::ImportDropZone(ViewContext& context, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Import"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    m_zone = new QWidget(this);
    m_zone->setAccessibleName(QStringLiteral("Drop zone"));
    m_zone->setFixedSize(440, 220);
    auto* column = new QVBoxLayout(m_zone);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new Icon(IconName::Upload, m_zone, 24, Token::Signal), 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Drop a plate-reader file here, or"), m_zone, TextSize::Sm,
                                    Token::Ink),
                      0, Qt::AlignHCenter);
    auto* choose = new Button(QStringLiteral("Choose a file"), m_zone, ButtonVariant::Secondary);
    // The lambda copies this pointer and so does not depend on `context` later. It calls through
    // it unchecked: the actions must be set and must outlive the button.
    AppActions* actions = context.services.actions;
    connect(choose, &QAbstractButton::clicked, this, [actions] { actions->chooseImportFile(); });
    column->addWidget(choose, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral(".csv, .tsv, .txt, .xlsx, .xls — or paste (⌘V)"), m_zone,
                                    TextSize::Xs, Token::InkFaint),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    outer->addStretch(1);
    outer->addWidget(m_zone, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void ImportDropZone::paintEvent(QPaintEvent*)
{
    guardPaint(this, "ImportDropZone", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(tok(Token::LineStrong), 1, Qt::DashLine);
        // Dash lengths count in pen widths, so this 1 px pen draws 4 px and skips 3.
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.setBrush(tok(Token::Surface));
        // The geometry is already in this widget's coordinates. Half a pixel is taken off each
        // side so that the line falls on pixel centres: a box at x 100 gets its frame from 100.5
        // to 539.5.
        p.drawRoundedRect(QRectF(m_zone->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
    });
}

} // namespace kestrine::ui
