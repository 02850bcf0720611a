/*
 * Builds a self-contained recovery page: a fixed-width column with a message, the diagnostic in a
 * read-only box and two buttons. The text is composed once from the DrawFailure, and both the box
 * and the clipboard use that same string. Reloading is only signalled, so whoever owns the screen
 * has to replace it.
 */
#include "ui/app/ErrorScreen.h"

#include "ui/controls/Button.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrine::ui {

ErrorScreen::ErrorScreen(const DrawFailure& failure, QWidget* parent)
    : QWidget(parent)
    , m_diagnostic(QString::fromStdString(diagnosticText(failure)))
{
    setAccessibleName(QStringLiteral("Error"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* box = new QWidget(this);
    // The fixed width gives the wrapped message a known line length, from which its height
    // follows.
    box->setFixedWidth(560);
    box->setLayout(column);
    column->addWidget(makeHeading(QStringLiteral("Something went wrong on this screen."), box, TextSize::Lg));
    auto* text = new TextLabel(QStringLiteral("Your work is autosaved. Reload the page to continue; if it keeps "
                                              "happening, copy the diagnostic below — it stays on your computer."),
                               box, TextSize::Sm, Token::InkMuted);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* diagnostic = new QPlainTextEdit(box);
    diagnostic->setReadOnly(true);
    diagnostic->setPlainText(m_diagnostic);
    diagnostic->setAccessibleName(QStringLiteral("Diagnostic"));
    diagnostic->setFont(Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono));
    // Long lines wrap at the box's width, which is why the horizontal scroll bar can be switched
    // off.
    diagnostic->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    diagnostic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lines = static_cast<int>(m_diagnostic.count(QLatin1Char('\n'))) + 1;
    // Sixteen pixels per line plus 20 for the frame, capped at 192: 3 lines give 68, 10 give 180,
    // and 11 would give 196 and so stop at 192. Wrapped lines are not counted; text that does not
    // fit scrolls vertically.
    diagnostic->setFixedHeight(std::min(192, 16 * lines + 20));
    // The colours are written into the style sheet as they stand when the screen is built.
    diagnostic->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 4px; padding: 4px 6px; }")
            .arg(tok(Token::SurfaceSunk).name(), tok(Token::Ink).name(), tok(Token::Line).name()));
    column->addWidget(diagnostic);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_copy = new Button(QStringLiteral("Copy diagnostic"), box, ButtonVariant::Primary);
    m_reload = new Button(QStringLiteral("Reload"), box, ButtonVariant::Secondary);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_reload);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // No alignment flag: wrapped texts then get their height for this width.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(box);
    centre->addStretch(1);
    outer->addLayout(centre);
    // Twice the stretch used above the column, so spare height is split one to two: of 300 spare
    // pixels, 100 go above and 200 below.
    outer->addStretch(2);

    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(m_diagnostic);
            // setText reports no failure: the write has happened.
            m_copy->setText(QStringLiteral("Copied"));
            m_copy->setAccessibleName(QStringLiteral("Copied"));
            // The new caption has a different width, so the layout is asked to read the button's
            // size hint again.
            m_copy->updateGeometry();
        }
    });
    connect(m_reload, &QAbstractButton::clicked, this, &ErrorScreen::reloadRequested);
}

// Swallowing the exception here also keeps it from KestrineApplication::notify, which would report
// a paint failure to the guard. The background then stays unpainted.
void ErrorScreen::paintEvent(QPaintEvent*)
{
    // Never reports to the guard: a failing ErrorScreen must not loop.
    try {
        QPainter p(this);
        p.fillRect(rect(), tok(Token::Canvas));
    } catch (...) {
    }
}

} // namespace kestrine::ui
