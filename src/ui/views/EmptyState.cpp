/*
 * Builds placeholder texts in two layouts: a wrapped label centred between two stretches, and a
 * plain panel body whose text keeps to the top.
 */
#include "ui/views/EmptyState.h"

#include "ui/controls/TextLabel.h"

#include <QFontMetrics>
#include <QVBoxLayout>

namespace kestrine::ui {

EmptyState::EmptyState(const QString& text, QWidget* parent, bool faint)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    auto* label = new TextLabel(text, this, TextSize::Sm, faint ? Token::InkFaint : Token::InkMuted);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // A fixed width lets the wrapped height be computed exactly.
    const int natural = QFontMetrics(label->font()).horizontalAdvance(text) + 8;
    // The 8 spare pixels keep a short text on one line: one 200 px wide gets a 208 px label, while
    // one of 700 px is held to 480 and wraps. The height is computed from this width, so the width
    // must be set first.
    label->setFixedWidth(std::min(480, natural));
    label->setFixedHeight(label->heightForWidth(label->width()));
    column->addStretch(1);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

QWidget* makePanelText(const QString& text, bool faint)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 16);
    auto* label = new TextLabel(text, body, TextSize::Sm, faint ? Token::InkFaint : Token::InkMuted);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addStretch(1);
    return body;
}

} // namespace kestrine::ui
