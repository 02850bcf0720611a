/*
 * Draws one check as a coloured dot and a partly styled text, and caches what shaping that text
 * costs. CheckLine::setCheck hands the check to both children, and CheckText::setCheck rebuilds
 * the string with its format ranges but drops the caches only when one of them changed. Sizing and
 * painting both go through layoutAt(), so the height given to the parent layout and the text drawn
 * come from the same lines. The caches are filled on demand inside const methods and are valid for
 * one combination of text, formats and font, which is why forget() empties them together.
 */
#include "ui/views/results/CheckLine.h"

#include "analysis/QcVerdict.h"
#include "ui/app/ErrorGuard.h"
#include "ui/controls/AccessibleFactory.h"
#include "ui/controls/QtText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLine>

#include <cmath>
#include <optional>

namespace kestrine::ui {

namespace {

/// A static text on the bus, named by the line it shows.
class CheckTextAccessible : public QAccessibleWidget {
public:
    explicit CheckTextAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }
};

QFont checkFont()
{
    return Theme::font(TextSize::Xs);
}

} // namespace

Token levelToken(const std::string& level)
{
    // Any level other than pass and warn, an empty or unknown one included, falls through to
    // Danger, so it can't look like a pass.
    if (level == qcLevel::pass) {
        return Token::Ok;
    }
    return level == qcLevel::warn ? Token::Warn : Token::Danger;
}

CheckText::CheckText(QWidget* parent)
    : QWidget(parent)
{
    installAccessibleFactory<CheckText, CheckTextAccessible>();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(checkFont());
}

void CheckText::setCheck(const QcCheck& check)
{
    // "{label}:" medium, the measured text, "({threshold})" faint, then the
    // remedy for a check that did not pass: the same words as read aloud.
    const QString label = qs(check.label) + QLatin1Char(':');
    const QString threshold = QLatin1Char('(') + qs(check.threshold) + QLatin1Char(')');
    QString text = label + QLatin1Char(' ') + qs(check.measured) + QLatin1Char(' ');
    // Taken before the threshold is appended, so it is the threshold's offset. Label "Slope",
    // measured "0.99" and threshold "≥ 0.98" give "Slope: 0.99 (≥ 0.98)": the medium range covers
    // 6 characters from 0, the faint one 8 from 12.
    const int thresholdAt = static_cast<int>(text.size());
    text += threshold;
    if (check.level != qcLevel::pass) {
        text += QStringLiteral(" \u2014 ") + qs(check.remedy);
    }
    QTextCharFormat medium;
    medium.setFontWeight(kWeightMedium);
    QTextCharFormat faint;
    faint.setForeground(tok(Token::InkFaint));
    const QList<QTextLayout::FormatRange> formats{{0, static_cast<int>(label.size()), medium},
                                                  {thresholdAt, static_cast<int>(threshold.size()), faint}};
    const QString level = qs(check.level);
    // Updated ahead of the early return below, because the level can change from warn to fail
    // while every word stays the same.
    if (accessibleDescription() != level) {
        setAccessibleDescription(level);
    }
    // The formats are compared as well as the text because the faint colour is stored in them:
    // after a theme change the same words need new layouts.
    const bool sameFormats =
        formats.size() == m_formats.size()
        && std::equal(formats.begin(), formats.end(), m_formats.begin(), [](const auto& a, const auto& b) {
               return a.start == b.start && a.length == b.length && a.format == b.format;
           });
    if (text == m_text && sameFormats) {
        return;
    }
    m_text = text;
    m_formats = formats;
    setAccessibleName(text);
    // The caches must be empty before updateGeometry(), which makes the parent layout ask for
    // sizes again; old heights would otherwise answer for the new text.
    forget();
    updateGeometry();
    update();
}

void CheckText::forget()
{
    m_layout.reset();
    m_layoutWidth = -1;
    m_natural.reset();
    m_naturalWidth = -1;
    m_heights.clear();
}

namespace {

/// Lays `text` out in lines of `width`, wrapping at words; no width gives
/// one line as long as the text.
std::unique_ptr<QTextLayout> layOut(const QString& text, const QFont& font,
                                    const QList<QTextLayout::FormatRange>& formats, std::optional<int> width)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    // Keeps the shaped lines after endLayout(), so that repeated paints can draw them without
    // shaping the text again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        if (width) {
            // A width of zero or less is raised to 1, so every line still gets a usable width.
            line.setLineWidth(std::max(1, *width));
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

} // namespace

const QTextLayout& CheckText::naturalLayout() const
{
    if (!m_natural) {
        m_natural = layOut(m_text, font(), m_formats, std::nullopt);
        // Rounded up so that a widget of this whole number of pixels holds the line: 120.3 becomes
        // 121.
        m_naturalWidth =
            m_natural->lineCount() > 0 ? static_cast<int>(std::ceil(m_natural->lineAt(0).naturalTextWidth())) : 0;
    }
    return *m_natural;
}

int CheckText::naturalWidth() const
{
    // Called for its side effect: it fills m_naturalWidth if the text has not been shaped yet.
    naturalLayout();
    return m_naturalWidth;
}

const QTextLayout& CheckText::layoutAt(int width) const
{
    // With a natural width of 240, widths 240 and 300 share the one-line layout, and 239 is the
    // first that wraps.
    if (width >= naturalWidth()) {
        return naturalLayout(); // the one line fits: no wrapping to do
    }
    if (!m_layout || m_layoutWidth != width) {
        m_layout = layOut(m_text, font(), m_formats, width);
        m_layoutWidth = width;
    }
    return *m_layout;
}

int CheckText::heightForWidth(int width) const
{
    // Heights are remembered per width because layoutAt() keeps just the last wrapped layout; a
    // parent that asks for two widths in turn would otherwise lay the text out each time. Entries
    // stay until forget().
    auto it = m_heights.constFind(width);
    if (it == m_heights.constEnd()) {
        it = m_heights.insert(width, static_cast<int>(std::ceil(layoutAt(width).boundingRect().height())));
    }
    return *it;
}

QSize CheckText::sizeHint() const
{
    // The whole text on one line.
    return {naturalWidth(), QFontMetrics(font()).lineSpacing()};
}

QSize CheckText::minimumSizeHint() const
{
    // Far narrower than the whole line, so the panel can shrink; heightForWidth() then supplies
    // the height of the wrapped text.
    return {80, QFontMetrics(font()).height()};
}

void CheckText::paintEvent(QPaintEvent*)
{
    guardPaint(this, "CheckText", [&] {
        QPainter p(this);
        // The pen colours whatever has no foreground of its own, the medium label included. It is
        // read at each paint, unlike the faint colour kept in the formats.
        p.setPen(tok(Token::Ink));
        layoutAt(width()).draw(&p, QPointF(0, 0));
    });
}

void CheckText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Both layouts and all heights were made with the old font. They go before the base
        // handler runs, since that one requests new geometry and a repaint.
        forget();
    }
    QWidget::changeEvent(event);
}

/// The small round dot before a check line, in the colour of its level.
class CheckLine::Dot : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        // The 8-pixel circle starts at y 4 of 16, so its centre is at y 8. Aligned to the top of
        // the row, it stays beside the first line when the text wraps.
        setFixedSize(8, 16);
    }

    void setToken(Token token)
    {
        if (token != m_token) {
            m_token = token;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tok(m_token));
        p.drawEllipse(QRectF(0, 4, 8, 8));
    }

private:
    Token m_token = Token::Ok;
};

CheckLine::CheckLine(QWidget* parent)
    : QWidget(parent)
    , m_dot(new Dot(this))
    , m_text(new CheckText(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_dot, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void CheckLine::setCheck(const QcCheck& check)
{
    // Both children compare with what they already show, so setting an unchanged check again
    // causes no repaint or new layout.
    m_dot->setToken(levelToken(check.level));
    m_text->setCheck(check);
}

} // namespace kestrine::ui
