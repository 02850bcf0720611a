#include "ui/chart/CalibrationChart.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Tooltip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

namespace {

QFont chartFont(int pixelSize, FontFamily family)
{
    QFont f = Theme::font(TextSize::Micro, kWeightRegular, family);
    f.setPixelSize(pixelSize);
    return f;
}

constexpr int kPointTargetSize = 12;

} // namespace

/// An invisible hover target over a standard point: carries its tooltip and
/// its accessible name.
class PointTarget : public QWidget {
public:
    PointTarget(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_tooltip(Tooltip::attach(this, text, Side::Top))
    {
        setAccessibleName(text);
    }

    /// Reused for another point of a new result.
    void setText(const QString& text)
    {
        if (text != accessibleName()) {
            setAccessibleName(text);
            m_tooltip->setText(text);
        }
    }

private:
    Tooltip* m_tooltip;
};

ChartColors ChartColors::forMode(bool dark)
{
    auto c = [dark](Token t) { return QColor(QLatin1String(tokenHex(t, dark))); };
    return {c(Token::Signal), c(Token::LineStrong), c(Token::Ink),   c(Token::InkMuted),
            c(Token::InkFaint), c(Token::Canvas),  c(Token::Danger)};
}

ChartColors ChartColors::fromTheme(const Theme& theme)
{
    return forMode(theme.isDark());
}

CalibrationChart::CalibrationChart(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void CalibrationChart::setResult(const QuantResult& result)
{
    m_result = std::make_shared<const QuantResult>(result);
    rebuild();
}

void CalibrationChart::setResult(std::shared_ptr<const QuantResult> result)
{
    m_result = std::move(result);
    rebuild();
}

void CalibrationChart::clearResult()
{
    m_result.reset();
    rebuild();
}

void CalibrationChart::setLogicalSize(double width, double height)
{
    m_width = width;
    m_height = height;
    rebuild();
    updateGeometry();
}

void CalibrationChart::rebuild()
{
    if (!m_result) {
        m_data.reset();
        setAccessibleName(QString());
        for (PointTarget* t : m_pointTargets) {
            delete t;
        }
        m_pointTargets.clear();
        update();
        return;
    }
    m_data = buildChartData(*m_result, m_width, m_height);
    setAccessibleName(qs(m_data->accessibleName));
    // The hover targets are kept from result to result: a new result only
    // renames and moves them, or adds and removes the difference.
    while (m_pointTargets.size() > m_data->points.size()) {
        delete m_pointTargets.back();
        m_pointTargets.pop_back();
    }
    for (std::size_t i = 0; i < m_data->points.size(); ++i) {
        const QString text = qs(m_data->points[i].tooltip);
        if (i < m_pointTargets.size()) {
            m_pointTargets[i]->setText(text);
        } else {
            auto* target = new PointTarget(text, this);
            target->show();
            m_pointTargets.push_back(target);
        }
    }
    placePointTargets();
    update();
}

double CalibrationChart::scale() const
{
    if (m_width <= 0 || m_height <= 0) {
        return 1;
    }
    return std::min({1.0, width() / m_width, height() / m_height});
}

void CalibrationChart::placePointTargets()
{
    if (!m_data) {
        return;
    }
    const double s = scale();
    for (std::size_t i = 0; i < m_pointTargets.size() && i < m_data->points.size(); ++i) {
        const ChartXY at = m_data->points[i].at;
        m_pointTargets[i]->setGeometry(static_cast<int>(std::lround(at.x * s - kPointTargetSize / 2.0)),
                                       static_cast<int>(std::lround(at.y * s - kPointTargetSize / 2.0)),
                                       kPointTargetSize, kPointTargetSize);
    }
}

QSize CalibrationChart::sizeHint() const
{
    return {static_cast<int>(std::ceil(m_width)), static_cast<int>(std::ceil(m_height))};
}

QSize CalibrationChart::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

int CalibrationChart::heightForWidth(int w) const
{
    if (m_width <= 0) {
        return static_cast<int>(m_height);
    }
    return static_cast<int>(std::ceil(std::min<double>(w, m_width) / m_width * m_height));
}

void CalibrationChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePointTargets();
}

void CalibrationChart::paintEvent(QPaintEvent*)
{
    if (!m_data) {
        return;
    }
    guardPaint(this, "CalibrationChart", [&] {
        QPainter p(this);
        const double s = scale();
        paint(p, QRectF(0, 0, m_width * s, m_height * s), *m_data, Theme::instance());
    });
}

void CalibrationChart::paint(QPainter& painter, const QRectF& target, const ChartData& d, const Theme& theme)
{
    paint(painter, target, d, ChartColors::fromTheme(theme));
}

void CalibrationChart::paint(QPainter& painter, const QRectF& target, const ChartData& d, const ChartColors& colors)
{
    if (d.width <= 0 || d.height <= 0 || target.isEmpty()) {
        return;
    }
    painter.save();
    painter.translate(target.topLeft());
    const double s = std::min(target.width() / d.width, target.height() / d.height);
    painter.scale(s, s);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // 1. Prediction band.
    if (d.band.size() > 2) {
        QPainterPath band;
        band.moveTo(d.band.front().x, d.band.front().y);
        for (std::size_t i = 1; i < d.band.size(); ++i) {
            band.lineTo(d.band[i].x, d.band[i].y);
        }
        band.closeSubpath();
        QColor fill = colors.signal;
        fill.setAlphaF(0.10);
        painter.fillPath(band, fill);
    }

    // 2–3. Axes.
    painter.setPen(QPen(colors.lineStrong, 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(d.plotLeft, d.plotBottom), QPointF(d.plotRight, d.plotBottom));
    painter.drawLine(QPointF(d.plotLeft, d.plotTop), QPointF(d.plotLeft, d.plotBottom));

    // 4–5. Ticks and their labels.
    const QFont tickFont = chartFont(10, FontFamily::Mono);
    const QFontMetricsF tfm(tickFont);
    painter.setFont(tickFont);
    for (const ChartTick& t : d.xTicks) {
        painter.setPen(QPen(colors.lineStrong, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(t.position, d.plotBottom), QPointF(t.position, d.plotBottom + 4));
        const QString label = qs(t.label);
        painter.setPen(colors.inkFaint);
        // Centred under its tick, but kept inside the chart at either end.
        const double w = tfm.horizontalAdvance(label);
        const double x = std::max(0.0, std::min(t.position - w / 2, d.width - w));
        painter.drawText(QPointF(x, d.plotBottom + 16), label);
    }
    for (const ChartTick& t : d.yTicks) {
        painter.setPen(QPen(colors.lineStrong, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(d.plotLeft - 4, t.position), QPointF(d.plotLeft, t.position));
        const QString label = qs(t.label);
        painter.setPen(colors.inkFaint);
        painter.drawText(QPointF(d.plotLeft - 8 - tfm.horizontalAdvance(label), t.position + 3), label);
    }

    // 6–7. Axis titles.
    const QFont titleFont = chartFont(11, FontFamily::Sans);
    const QFontMetricsF hfm(titleFont);
    painter.setFont(titleFont);
    painter.setPen(colors.inkMuted);
    const QString xTitle = qs(d.xTitle);
    painter.drawText(QPointF((d.plotLeft + d.plotRight) / 2 - hfm.horizontalAdvance(xTitle) / 2, d.height - 4),
                     xTitle);
    const QString yTitle = qs(d.yTitle);
    painter.save();
    painter.translate(12, (d.plotTop + d.plotBottom) / 2);
    painter.rotate(-90);
    painter.drawText(QPointF(-hfm.horizontalAdvance(yTitle) / 2, 0), yTitle);
    painter.restore();

    // 8. The curve, dashed 4 on 3 off when the fit did not converge.
    if (d.curve.size() > 1) {
        QPen pen(colors.signal, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        if (d.dashed) {
            pen.setDashPattern({4 / 1.5, 3 / 1.5}); // in pen widths
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath curve;
        curve.moveTo(d.curve.front().x, d.curve.front().y);
        for (std::size_t i = 1; i < d.curve.size(); ++i) {
            curve.lineTo(d.curve[i].x, d.curve[i].y);
        }
        painter.drawPath(curve);
    }

    // 9. Standard points; excluded ones hollow in the danger colour.
    for (const ChartPoint& pt : d.points) {
        if (pt.excluded) {
            painter.setPen(QPen(colors.danger, 1.5));
            painter.setBrush(colors.canvas);
        } else {
            painter.setPen(QPen(colors.ink, 1));
            painter.setBrush(colors.ink);
        }
        painter.drawEllipse(QPointF(pt.at.x, pt.at.y), kChartPointRadius, kChartPointRadius);
    }
    painter.restore();
}

} // namespace kestrine::ui
