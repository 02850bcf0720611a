// The drawing of the calibration chart, on any painter: the widget's, an
// image's or the report's printer. The widget itself is CalibrationChart.cpp.

#include "ui/chart/CalibrationChart.h"

#include "ui/controls/QtText.h"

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

} // namespace

QFont chartTickFont()
{
    return chartFont(10, FontFamily::Mono);
}

QFont chartTitleFont()
{
    return chartFont(11, FontFamily::Sans);
}

double yTitleBaselineX(const ChartData& d)
{
    constexpr double kTitleX = 12;
    constexpr double kGap = 2;
    const QFontMetricsF title(chartTitleFont());
    const QFontMetricsF ticks(chartTickFont());
    // Turned anticlockwise, the title's glyphs above the baseline lie left
    // of it and those below right of it; it spans its advance along the
    // plot's middle.
    const QRectF glyphs = title.tightBoundingRect(qs(d.yTitle));
    const double half = title.horizontalAdvance(qs(d.yTitle)) / 2;
    const double middle = (d.plotTop + d.plotBottom) / 2;
    double left = d.plotLeft;
    for (const ChartTick& t : d.yTicks) {
        const bool beside = t.position + ticks.descent() >= middle - half
                            && t.position - ticks.ascent() <= middle + half;
        if (beside) {
            left = std::min(left, d.plotLeft - 8 - ticks.horizontalAdvance(qs(t.label)));
        }
    }
    return std::max(std::min(kTitleX, left - kGap - glyphs.bottom()), -glyphs.top());
}

namespace {

constexpr double kBandOpacity = 0.10;

/// The band's colour: the signal at a tenth, or, over a known backdrop, the
/// opaque colour that blend gives.
QColor bandColor(const ChartColors& colors, const ChartRaster* raster)
{
    QColor fill = colors.signal;
    fill.setAlphaF(kBandOpacity);
    if (!raster || !raster->backdrop.isValid()) {
        return fill;
    }
    const int a = qAlpha(fill.rgba());
    const QRgb under = raster->backdrop.rgb();
    const auto mix = [a](int over, int back) { return (over * a + back * (255 - a) + 127) / 255; };
    return QColor(mix(fill.red(), qRed(under)), mix(fill.green(), qGreen(under)), mix(fill.blue(), qBlue(under)));
}

/// Writes texts in one font at their baselines: from texts shaped once and
/// kept, when there is a store for them, else plainly (for printers).
class TextWriter {
public:
    TextWriter(QPainter& painter, const QFont& font, QHash<QString, QStaticText>* kept)
        : m_painter(painter)
        , m_metrics(font)
        , m_kept(kept)
    {
        painter.setFont(font);
        if (m_kept && m_kept->size() > 256) {
            m_kept->clear(); // labels of many results: start afresh
        }
    }

    double advance(const QString& text) const
    {
        return m_kept ? shaped(text).size().width() : m_metrics.horizontalAdvance(text);
    }
    void draw(const QPointF& baseline, const QString& text) const
    {
        if (m_kept) {
            m_painter.drawStaticText(QPointF(baseline.x(), baseline.y() - m_metrics.ascent()), shaped(text));
        } else {
            m_painter.drawText(baseline, text);
        }
    }

private:
    const QStaticText& shaped(const QString& text) const
    {
        auto it = m_kept->find(text);
        if (it == m_kept->end()) {
            QStaticText st(text);
            st.setTextFormat(Qt::PlainText);
            st.prepare(QTransform(), m_painter.font());
            it = m_kept->insert(text, st);
        }
        return *it;
    }

    QPainter& m_painter;
    QFontMetricsF m_metrics;
    QHash<QString, QStaticText>* m_kept;
};

/// An included standard point: a disc in ink with its one-pixel outline.
void drawDot(QPainter& painter, const QPointF& at, const QColor& ink)
{
    painter.setPen(QPen(ink, 1));
    painter.setBrush(ink);
    painter.drawEllipse(at, kChartPointRadius, kChartPointRadius);
}

/// Stamps the included points from one drawing of a point, each at its
/// nearest device pixel (half a device pixel at most off).
void stampDots(QPainter& painter, const ChartData& d, const QColor& ink, ChartRaster& raster)
{
    const QTransform toWidget = painter.transform();
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double scale = std::sqrt(std::abs(toWidget.determinant())) * dpr;
    const int side = 2 * static_cast<int>(std::ceil((kChartPointRadius + 1) * scale)); // in device pixels
    if (raster.dot.isNull() || raster.dotScale != scale || raster.dotColor != ink) {
        QPixmap dot(side, side);
        dot.fill(Qt::transparent);
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(side / 2.0, side / 2.0);
        p.scale(scale, scale);
        drawDot(p, QPointF(0, 0), ink);
        p.end();
        dot.setDevicePixelRatio(dpr);
        raster.dot = dot;
        raster.dotScale = scale;
        raster.dotColor = ink;
    }
    painter.save();
    painter.resetTransform();
    for (const ChartPoint& pt : d.points) {
        if (pt.excluded) {
            continue;
        }
        const QPointF at = toWidget.map(QPointF(pt.at.x, pt.at.y)) * dpr; // in device pixels
        const QPointF corner(std::round(at.x()) - side / 2.0, std::round(at.y()) - side / 2.0);
        painter.drawPixmap(corner / dpr, raster.dot);
    }
    painter.restore();
}
} // namespace

ChartColors ChartColors::forMode(bool dark)
{
    auto c = [dark](Token t) { return QColor(QLatin1String(tokenHex(t, dark))); };
    return {c(Token::Signal),   c(Token::LineStrong), c(Token::Ink),   c(Token::InkMuted),
            c(Token::InkFaint), c(Token::Canvas),     c(Token::Danger)};
}

ChartColors ChartColors::fromTheme(const Theme& theme)
{
    return forMode(theme.isDark());
}

void CalibrationChart::paint(QPainter& painter, const QRectF& target, const ChartData& d, const Theme& theme)
{
    paint(painter, target, d, ChartColors::fromTheme(theme));
}

void CalibrationChart::paint(QPainter& painter, const QRectF& target, const ChartData& d, const ChartColors& colors,
                             ChartRaster* raster)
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
        painter.fillPath(band, bandColor(colors, raster));
    }

    // 2–3. Axes.
    painter.setPen(QPen(colors.lineStrong, 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(d.plotLeft, d.plotBottom), QPointF(d.plotRight, d.plotBottom));
    painter.drawLine(QPointF(d.plotLeft, d.plotTop), QPointF(d.plotLeft, d.plotBottom));

    // 4–5. Ticks and their labels.
    const TextWriter ticks(painter, chartTickFont(), raster ? &raster->tickTexts : nullptr);
    for (const ChartTick& t : d.xTicks) {
        painter.setPen(QPen(colors.lineStrong, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(t.position, d.plotBottom), QPointF(t.position, d.plotBottom + 4));
        const QString label = qs(t.label);
        painter.setPen(colors.inkFaint);
        // Centred under its tick, but kept inside the chart at either end.
        const double w = ticks.advance(label);
        const double x = std::max(0.0, std::min(t.position - w / 2, d.width - w));
        ticks.draw(QPointF(x, d.plotBottom + 16), label);
    }
    for (const ChartTick& t : d.yTicks) {
        painter.setPen(QPen(colors.lineStrong, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(d.plotLeft - 4, t.position), QPointF(d.plotLeft, t.position));
        const QString label = qs(t.label);
        painter.setPen(colors.inkFaint);
        ticks.draw(QPointF(d.plotLeft - 8 - ticks.advance(label), t.position + 3), label);
    }

    // 6–7. Axis titles.
    const TextWriter titles(painter, chartTitleFont(), raster ? &raster->titleTexts : nullptr);
    painter.setPen(colors.inkMuted);
    const QString xTitle = qs(d.xTitle);
    titles.draw(QPointF((d.plotLeft + d.plotRight) / 2 - titles.advance(xTitle) / 2, d.height - 4), xTitle);
    const QString yTitle = qs(d.yTitle);
    painter.save();
    painter.translate(yTitleBaselineX(d), (d.plotTop + d.plotBottom) / 2);
    painter.rotate(-90);
    titles.draw(QPointF(-titles.advance(yTitle) / 2, 0), yTitle);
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

    // 9. Standard points; excluded ones hollow in the danger colour, on top.
    if (raster) {
        stampDots(painter, d, colors.ink, *raster);
    }
    for (const ChartPoint& pt : d.points) {
        if (pt.excludedWell) {
            // A cross reaching past a point's edge: a level's point under it shows.
            constexpr double kArm = kChartPointRadius + 1.5;
            painter.setPen(QPen(colors.danger, 1.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(pt.at.x - kArm, pt.at.y - kArm), QPointF(pt.at.x + kArm, pt.at.y + kArm));
            painter.drawLine(QPointF(pt.at.x - kArm, pt.at.y + kArm), QPointF(pt.at.x + kArm, pt.at.y - kArm));
        } else if (pt.excluded) {
            painter.setPen(QPen(colors.danger, 1.5));
            painter.setBrush(colors.canvas);
            painter.drawEllipse(QPointF(pt.at.x, pt.at.y), kChartPointRadius, kChartPointRadius);
        } else if (!raster) {
            drawDot(painter, QPointF(pt.at.x, pt.at.y), colors.ink);
        }
    }
    painter.restore();
}

} // namespace kestrine::ui
