/*
 * Lays out a tinted box with an icon on the left and a column of title, message and actions beside
 * it. The constructor builds the icon, labels and layouts once, and the setters then change their
 * content. The tone is kept in the box itself: applyTone() passes it on to the icon, and
 * paintEvent() reads it again for border and fill. Title and message live in their labels and are
 * read back from there.
 */
#include "ui/controls/Callout.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/Interactive.h"
#include "ui/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

Token toneToken(Tone tone)
{
    switch (tone) {
    case Tone::Warn: return Token::Warn;
    case Tone::Danger: return Token::Danger;
    case Tone::Ok: return Token::Ok;
    case Tone::Info: break;
    }
    // Info leaves the switch by break and shares this return, which also gives a value outside the
    // enum a colour.
    return Token::Signal;
}

IconName toneIcon(Tone tone)
{
    switch (tone) {
    case Tone::Warn: return IconName::Warning;
    case Tone::Danger: return IconName::CrossCircle;
    case Tone::Ok: return IconName::CheckCircle;
    case Tone::Info: break;
    }
    return IconName::Info;
}

Callout::Callout(Tone tone, const QString& message, QWidget* parent, const QString& title)
    : QWidget(parent)
    , m_tone(tone)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_icon = new Icon(toneIcon(tone), this);
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 1, 0, 0);
    iconColumn->addWidget(m_icon);
    iconColumn->addStretch();
    row->addLayout(iconColumn);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new TextLabel(title, this, TextSize::Sm, Token::Ink, kWeightSemibold);
    m_title->setVisible(!title.isEmpty());
    m_title->setWordWrap(true);
    m_message = new TextLabel(message, this, TextSize::Sm, Token::Ink);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_title);
    column->addWidget(m_message);
    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(0, 6, 0, 0);
    m_actions->setSpacing(8);
    // This trailing stretch holds the actions to the left, and addAction() counts on it being the
    // last item.
    m_actions->addStretch();
    column->addLayout(m_actions);
    row->addLayout(column, 1);

    setAccessibleName(title.isEmpty() ? message : title);
    setAccessibleDescription(message);
    setAttribute(Qt::WA_StyledBackground, false);
    applyTone();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Callout::setTone(Tone tone)
{
    m_tone = tone;
    applyTone();
}

void Callout::applyTone()
{
    m_icon->setName(toneIcon(m_tone));
    m_icon->setColorToken(toneToken(m_tone));
    update();
}

void Callout::setMessage(const QString& message)
{
    m_message->setText(message);
    setAccessibleDescription(message);
}

QString Callout::message() const
{
    return m_message->text();
}

void Callout::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString Callout::title() const
{
    return m_title->text();
}

void Callout::addAction(QWidget* action)
{
    // Goes in just before the stretch: the first action finds a count of 1 and takes index 0, the
    // second a count of 2 and index 1.
    m_actions->insertWidget(m_actions->count() - 1, action);
}

void Callout::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Callout", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Token t = toneToken(m_tone);
        p.setPen(QPen(tok(t, 45), 1));
        p.setBrush(mixColor(tok(Token::Surface), tok(t), 0.06));
        // Half a pixel in on each side puts the 1 px outline on whole pixels and keeps it inside
        // the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
    });
}

} // namespace kestrine::ui
