/*
 * Offers a row of checkable buttons of which one is chosen, with m_value as the single record of
 * the choice. Clicks, keys and outside toggles go through choose, which updates m_value, lets sync
 * bring the buttons into line and then emits valueChanged. setValue takes the same route without
 * the signal. Segment i belongs to option i, so both vectors keep the same order and length.
 */
#include "ui/controls/Segmented.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace kestrine::ui {

Segmented::Segmented(std::vector<SegmentedOption> options, const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setAccessibleName(accessibleName);
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        auto* segment = new Segment(m_options[i].label, static_cast<int>(i), this);
        row->addWidget(segment, 1);
        m_segments.push_back(segment);
    }
    // The first option starts out chosen, without a signal; an empty strip keeps an empty value.
    if (!m_options.empty()) {
        m_value = m_options.front().value;
    }
    sync();
}

void Segmented::setValue(const QString& value)
{
    for (const SegmentedOption& option : m_options) {
        if (option.value == value) {
            m_value = value;
            sync();
            return;
        }
    }
}

// The early return still calls sync, because an outside toggle may have just unchecked the chosen
// segment. The signal comes last, so receivers see the buttons already updated.
void Segmented::choose(int index)
{
    const QString& value = m_options[static_cast<std::size_t>(index)].value;
    if (value == m_value) {
        sync(); // a click on the chosen segment leaves it chosen
        return;
    }
    m_value = value;
    sync();
    emit valueChanged(m_value);
}

// Adding n before the second remainder keeps the index from going negative: with three segments,
// one step left from 0 gives (-1 + 3) % 3 = 2. Only the focus moves, not the choice.
void Segmented::moveFocus(int from, int step)
{
    const int n = static_cast<int>(m_segments.size());
    m_segments[static_cast<std::size_t>(((from + step) % n + n) % n)]->setFocus(Qt::TabFocusReason);
}

void Segmented::sync()
{
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        Segment* segment = m_segments[i];
        const bool chosen = m_options[i].value == m_value;
        // setChecked emits toggled, which leads back to choose; blocking it stops sync from
        // re-entering itself.
        const QSignalBlocker quiet(segment);
        segment->setChecked(chosen);
        // Only the chosen segment is a tab stop; arrows reach the others.
        segment->setFocusPolicy(chosen ? Qt::StrongFocus : Qt::ClickFocus);
        segment->update();
    }
}

// The 6 px are the left and right margins, and each segment adds 2 px for spacing: segments of 60,
// 70 and 80 px give 6 + 62 + 72 + 82 = 222.
QSize Segmented::sizeHint() const
{
    int width = 6;
    for (const Segment* s : m_segments) {
        width += s->sizeHint().width() + 2;
    }
    return {width, 32};
}

void Segmented::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Segmented", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tok(Token::Line), 1));
        p.setBrush(tok(Token::SurfaceSunk));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
    });
}

Segment::Segment(const QString& label, int index, Segmented* strip)
    : Interactive(strip)
    , m_index(index)
    , m_strip(strip)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setFont(Theme::font(TextSize::Sm, kWeightMedium));
    // A click, Space, or the accessibility bus's toggle all arrive here.
    connect(this, &QAbstractButton::toggled, this, [this] { m_strip->choose(m_index); });
    // nextCheckState is empty, so a click never toggles the segment by itself and needs this
    // second connection. toggled covers code that calls setChecked directly.
    connect(this, &QAbstractButton::clicked, this, [this] { m_strip->choose(m_index); });
}

QSize Segment::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 24, 26};
}

void Segment::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: m_strip->moveFocus(m_index, -1); return;
    case Qt::Key_Right:
    case Qt::Key_Down: m_strip->moveFocus(m_index, 1); return;
    case Qt::Key_Return:
    // Enter chooses directly, while Space goes through the base class and arrives as clicked.
    case Qt::Key_Enter: m_strip->choose(m_index); return;
    default: Interactive::keyPressEvent(event);
    }
}

void Segment::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Segment", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(contentOpacity());
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            // The shadow goes first so that the surface fill covers the part inside the box.
            paintShadow(p, box, kRadiusChip, Shadow::Pop);
            p.setPen(Qt::NoPen);
            p.setBrush(tok(Token::Surface));
            p.drawRoundedRect(box, kRadiusChip, kRadiusChip);
        }
        p.setFont(font());
        p.setPen(isChecked() ? tok(Token::Ink) : mixColor(tok(Token::InkMuted), tok(Token::Ink), hoverProgress()));
        p.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(p, kRadiusChip);
    });
}

} // namespace kestrine::ui
