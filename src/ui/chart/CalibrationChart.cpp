/*
 * Shows a quantitation result as a calibration chart, with invisible child widgets over its points
 * for tooltips and accessible names. Each new result or logical size goes through rebuild, which
 * computes the chart data in logical coordinates and matches the hover targets to its points.
 * Painting and target placement both apply scale() to that data, so a resize only moves the
 * targets and needs no new data.
 */
#include "ui/chart/CalibrationChart.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Tooltip.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

namespace {

// In widget pixels and not scaled, so points stay as easy to hit on a small chart.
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
        // The accessible name doubles as the record of the current text, so an unchanged point is
        // left alone.
        if (text != accessibleName()) {
            setAccessibleName(text);
            m_tooltip->setText(text);
        }
    }

private:
    Tooltip* m_tooltip;
};

CalibrationChart::CalibrationChart(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth, and the chart would lose its
    // proportions.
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
    // A null pointer acts like clearResult, because rebuild tests only the pointer.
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
    // The size hints depend on the logical size, so the layout has to ask for them again.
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
        // Deleting a child widget also removes it from its parent, so only the list entry is left
        // to drop.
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
    // Reused targets still sit where the previous result's points were, so all of them are placed
    // again.
    placePointTargets();
    update();
}

double CalibrationChart::scale() const
{
    if (m_width <= 0 || m_height <= 0) {
        return 1;
    }
    // The chart shrinks to fit but is never enlarged: a logical 400 by 300 in a widget of 200 by
    // 300 gives min(1, 0.5, 1) = 0.5.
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
        // Half the target size is taken off after scaling to centre it: a point at x = 100 with
        // scale 0.5 lies at 50, so the target starts at 44.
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
    // The width is capped at the logical one, matching scale(): for 400 by 300, a width of 200
    // gives 150, and 800 gives 300.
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
        const ChartColors colors = ChartColors::fromTheme(Theme::instance());
        m_raster.backdrop = colors.canvas; // the chart sits on the main area's canvas
        // The rectangle starts at the widget's origin and uses the same scale as
        // placePointTargets; an offset here would part the drawn points from their tooltips.
        paint(p, QRectF(0, 0, m_width * s, m_height * s), *m_data, colors, &m_raster);
    });
}

} // namespace kestrine::ui
