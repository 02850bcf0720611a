/*
 * Runs a looping animation that writes the phase and repaints, and draws the moving bar from that
 * phase. The animation runs only while the widget is visible and reduced motion is off: showing
 * the widget and theme changes go through syncMotion(), and hiding stops it directly.
 */
#include "ui/controls/Spinner.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/TextLabel.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kestrine::ui {

Spinner::Spinner(const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    m_caption = new TextLabel(caption, this, TextSize::Xs, Token::InkMuted);
    m_caption->setAlignment(Qt::AlignCenter);
    // A hidden caption takes no room in the layout.
    m_caption->setVisible(!caption.isEmpty());
    column->addWidget(m_caption);
    setMinimumWidth(120);
    setAccessibleName(caption.isEmpty() ? QStringLiteral("Loading") : caption);
    setAccessibleDescription(QStringLiteral("status"));

    m_sweep = new QVariantAnimation(this);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(kSpinnerPeriodMs);
    m_sweep->setLoopCount(-1);
    m_sweep->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_phase = v.toReal();
        update();
    });
    connect(&Theme::instance(), &Theme::changed, this, &Spinner::syncMotion);
}

// While the sweep runs, its next step overwrites a phase set here.
void Spinner::setPhase(qreal phase)
{
    m_phase = phase;
    update();
}

void Spinner::syncMotion()
{
    const bool run = isVisible() && !Theme::instance().reducedMotion();
    if (run && m_sweep->state() != QAbstractAnimation::Running) {
        m_sweep->start();
    } else if (!run) {
        // Stopping keeps the last phase, so the bar stands still where it was. If the sweep has
        // never run, that is the initial 0.35, which leaves the bar in view.
        m_sweep->stop();
    }
    update();
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncMotion();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_sweep->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Spinner", [&] {
        QPainter p(this);
        const qreal w = width();
        p.fillRect(QRectF(0, 0, w, 1), tok(Token::Line));
        // The bar, a third of the track, travels from -100 % to +300 % of its width.
        const qreal bar = w / 3;
        // At a width of 300 the bar is 100 wide and starts at -100 for phase 0, at 40 for 0.35 and
        // at 300 for 1. Both ends lie outside the track, so the jump between loops is not seen.
        const qreal x = -bar + m_phase * 4 * bar;
        p.setClipRect(QRectF(0, 0, w, 1));
        p.fillRect(QRectF(x, 0, bar, 1), tok(Token::Signal));
    });
}

} // namespace kestrine::ui
