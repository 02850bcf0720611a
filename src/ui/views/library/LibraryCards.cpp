/*
 * Draws two kinds of card on a shared rounded frame. WayInCard paints its icon and texts itself at
 * fixed positions, while OpenNowCard paints only the frame and leaves the rest to child widgets in
 * a layout. Colours are looked up during painting, so a repaint is enough to pick up a new theme.
 */
#include "ui/views/library/LibraryCards.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/Button.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

// Leaves its pen and brush set on the painter, so callers choose their own pen before drawing
// text.
void paintCardFrame(QPainter& p, const QWidget* card, const QColor& border)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(tok(Token::Surface));
    // Half a pixel of inset keeps the one-pixel border inside the widget: at width 200 the outline
    // runs from 0.5 to 199.5 and its stroke covers 0 to 200.
    p.drawRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
}

WayInCard::WayInCard(IconName icon, const QString& title, const QString& subtitle, QWidget* parent)
    : Interactive(parent)
    , m_icon(icon)
    , m_title(title)
    , m_subtitle(subtitle)
{
    // The texts are painted, not labels, so assistive tools get them from here.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setMinimumHeight(76);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WayInCard::paintEvent(QPaintEvent*)
{
    guardPaint(this, "WayInCard", [&] {
        // Local to the lambda, so painting ends even if a draw call throws.
        QPainter p(this);
        paintCardFrame(p, this, mixColor(tok(Token::Line), tok(Token::LineStrong), hoverProgress()));
        paintIcon(p, QRectF(16, 17, 18, 18), m_icon, tok(Token::Signal));
        p.setFont(Theme::font(TextSize::Sm, kWeightMedium));
        p.setPen(tok(Token::Ink));
        // Starts 12 pixels right of the icon, which ends at 34. On a card 300 wide the text spans
        // 46 to 286.
        p.drawText(QRectF(46, 14, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        p.setFont(Theme::font(TextSize::Xs));
        p.setPen(tok(Token::InkMuted));
        p.drawText(QRectF(46, 36, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
        paintFocusRing(p, kRadiusPanel);
    });
}

OpenNowCard::OpenNowCard(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Open now"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 12, 12, 12);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new TextLabel(QStringLiteral("Open now"), this, TextSize::Micro, Token::InkMuted, kWeightMedium);
    label->setMicroCaps(true);
    m_name = new TextLabel(QString(), this, TextSize::Base, Token::Ink, kWeightSemibold);
    m_name->setWordWrap(true);
    m_summary = new TextLabel(QString(), this, TextSize::Xs, Token::InkMuted);
    texts->addWidget(label);
    texts->addWidget(m_name);
    texts->addWidget(m_summary);
    // The stretch gives spare width to the texts and keeps the buttons at the right edge.
    line->addLayout(texts, 1);
    m_open = new Button(QStringLiteral("Open"), this, ButtonVariant::Secondary, ControlSize::Sm);
    m_save = new Button(QStringLiteral("Save"), this, ButtonVariant::Secondary, ControlSize::Sm);
    m_save->setIconName(IconName::Save);
    line->addWidget(m_open, 0, Qt::AlignVCenter);
    line->addWidget(m_save, 0, Qt::AlignVCenter);
    // The frame colour is read in paintEvent(), so a theme change needs a repaint. qOverload picks
    // the update() without arguments.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void OpenNowCard::setWorkbook(const QString& name, const QString& summary)
{
    m_name->setText(name);
    m_summary->setText(summary);
}

void OpenNowCard::paintEvent(QPaintEvent*)
{
    guardPaint(this, "OpenNowCard", [&] {
        QPainter p(this);
        // Qt paints children after their parent, so the labels and buttons land on top of this
        // fill.
        paintCardFrame(p, this, tok(Token::Line));
    });
}

} // namespace kestrine::ui
