/*
 * Builds a plain-text QLabel that keeps its colour as a token, so a theme change only has to fill
 * the palette again. Heights of wrapped text are cached by width until the text, font, style or
 * contents rectangle changes.
 */
#include "ui/controls/TextLabel.h"

#include <QEvent>
#include <QVBoxLayout>

namespace kestrine::ui {

TextLabel::TextLabel(const QString& text, QWidget* parent, TextSize size, Token color, int weight, FontFamily family)
    : QLabel(parent)
    , m_color(color)
{
    // Set before the text, so that QLabel never guesses the format and reads tags as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Theme::font(size, weight, family));
    applyColor();
    connect(&Theme::instance(), &Theme::changed, this, &TextLabel::applyColor);
}

void TextLabel::setColorToken(Token token)
{
    m_color = token;
    applyColor();
}

void TextLabel::setMicroCaps(bool on)
{
    QFont f = font();
    f.setCapitalization(on ? QFont::AllUppercase : QFont::MixedCase);
    // The spacing is a fixed amount taken from the present pixel size, so call this again after
    // changing the font.
    f.setLetterSpacing(QFont::AbsoluteSpacing, on ? f.pixelSize() * kTrackingMicro : 0);
    setFont(f);
}

int TextLabel::heightForWidth(int width) const
{
    if (!wordWrap()) {
        return QLabel::heightForWidth(width);
    }
    // QLabel::setText is not virtual, so a new text is noticed here, at the next query.
    if (m_heightsText != text()) {
        m_heightsText = text();
        m_heights.clear();
    }
    auto it = m_heights.constFind(width);
    if (it == m_heights.constEnd()) {
        it = m_heights.insert(width, QLabel::heightForWidth(width));
    }
    return *it;
}

void TextLabel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_heights.clear(); // what the heights were measured with changed
        break;
    default: break;
    }
    QLabel::changeEvent(event);
}

void TextLabel::applyColor()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, tok(m_color));
    p.setColor(QPalette::Text, tok(m_color));
    setPalette(p);
}

QWidget* padded(QWidget* widget, int left, int top, int right, int bottom)
{
    // The layout moves the widget from its old parent into the box; place the box, not the widget.
    auto* box = new QWidget(widget->parentWidget());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(widget);
    return box;
}

TextLabel* makeHeading(const QString& text, QWidget* parent, TextSize size)
{
    return new TextLabel(text, parent, size, Token::Ink, kWeightSemibold);
}

} // namespace kestrine::ui
