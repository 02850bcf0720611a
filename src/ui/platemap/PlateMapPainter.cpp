#include "ui/platemap/PlateMapPainter.h"

#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

namespace {

constexpr double kHatchSpacing = 4;

bool isSelected(const std::vector<int>& selected, int well)
{
    return std::binary_search(selected.begin(), selected.end(), well);
}

QFont headerFont(const PlateGeometry& g)
{
    QFont f = Theme::font(TextSize::Micro, kWeightRegular, FontFamily::Mono);
    f.setPixelSize(std::max(1, static_cast<int>(std::min(11.0, g.headerSize * 0.6))));
    return f;
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

void paintHatchedDisc(QPainter& painter, QPointF c, double r, const QColor& lineColor)
{
    painter.save();
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    painter.setClipPath(disc, Qt::IntersectClip);
    painter.setPen(QPen(lineColor, 1, Qt::SolidLine, Qt::FlatCap));
    // Lines x + y = n·d (running from upper right to lower left), d chosen
    // so neighbouring lines lie kHatchSpacing apart; anchored to the plate
    // so the hatch of adjacent blanks lines up.
    const double d = kHatchSpacing * std::sqrt(2.0);
    const double lo = c.x() + c.y() - 2 * r, hi = c.x() + c.y() + 2 * r;
    for (double k = std::ceil(lo / d) * d; k <= hi; k += d) {
        // Segment of x + y = k across the disc's bounding square.
        painter.drawLine(QPointF(k - (c.y() - r - 1), c.y() - r - 1), QPointF(k - (c.y() + r + 1), c.y() + r + 1));
    }
    painter.restore();
}

void paintVectorPlate(QPainter& painter, const PlateScene& scene, const TokenColors& colors)
{
    const PlateGeometry& g = *scene.geometry;
    const double h = g.headerSize, c = g.chamferSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Plate outline with its corner by A1 cut off. The right and bottom
    // edges sit half a unit in so the whole hairline stays inside the map.
    const double right = g.width - 0.5, bottom = g.height - 0.5;
    QPainterPath outline;
    outline.moveTo(h + c, h);
    outline.lineTo(right, h);
    outline.lineTo(right, bottom);
    outline.lineTo(h, bottom);
    outline.lineTo(h, h + c);
    outline.closeSubpath();
    painter.setPen(QPen(colors(Token::LineStrong, 100), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    // Headers.
    const QFont font = headerFont(g);
    const QFontMetricsF fm(font);
    painter.setFont(font);
    painter.setPen(colors(Token::InkFaint, 100));
    for (int n = 0; n < g.cols; n += g.headerEvery) {
        const QString text = QString::number(n + 1);
        const double x = h + n * g.cellSize + g.cellSize / 2.0;
        painter.drawText(QPointF(x - fm.horizontalAdvance(text) / 2, h * 0.65), text);
    }
    for (int n = 0; n < g.rows; n += g.headerEvery) {
        const QString text = qs(rowLetters(n));
        const double y = h + n * g.cellSize + g.cellSize / 2.0 + 4;
        painter.drawText(QPointF(h * 0.5 - fm.horizontalAdvance(text) / 2, y), text);
    }

    // Wells.
    const QColor hatch = colors(Token::LineStrong, 100);
    const QColor line = colors(Token::Line, 100);
    const QColor signal = colors(Token::Signal, 100);
    const double r = g.wellRadius;
    const auto& wells = *scene.wells;
    for (int w = 0; w < static_cast<int>(wells.size()); ++w) {
        const WellAppearance& a = wells[static_cast<std::size_t>(w)];
        const QPointF center = wellCenter(w, g);
        if (a.hatched) {
            paintHatchedDisc(painter, center, r, hatch);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setBrush(colors(a.fill.token, a.fill.percent));
        }
        const bool selected = isSelected(*scene.selected, w);
        painter.setPen(selected ? QPen(signal, 2) : QPen(line, 1));
        painter.drawEllipse(center, r, r);
        if (hasRole(a.spec)) {
            painter.setOpacity(0.4);
            painter.setPen(QPen(line, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(center, r * 0.6, r * 0.6);
            painter.setOpacity(1);
        }
    }
    painter.restore();
}

const QImage& PlateSurface::sprite(const QColor& fill, const QColor& stroke, double strokeWidth, double radius,
                                   qreal dpr, int phaseX, int phaseY)
{
    if (radius != m_spriteRadius || dpr != m_spriteDpr) {
        m_sprites.clear();
        m_spriteRadius = radius;
        m_spriteDpr = dpr;
    }
    const auto key = std::make_tuple(fill.rgba(), stroke.rgba(), static_cast<int>(strokeWidth * 10), phaseX, phaseY);
    auto it = m_sprites.find(key);
    if (it != m_sprites.end()) {
        return it->second;
    }
    const int half = static_cast<int>(std::ceil((radius + strokeWidth) * dpr)) + 1;
    QImage img(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(half + phaseX / 8.0, half + phaseY / 8.0);
    p.scale(dpr, dpr);
    p.setPen(QPen(stroke, strokeWidth));
    p.setBrush(fill);
    p.drawEllipse(QPointF(0, 0), radius, radius);
    p.end();
    return m_sprites.emplace(key, std::move(img)).first->second;
}

void PlateSurface::render(const PlateScene& scene, qreal dpr, const TokenColors& colors)
{
    const PlateGeometry& g = *scene.geometry;
    const QSize size(static_cast<int>(std::ceil(g.width * dpr)), static_cast<int>(std::ceil(g.height * dpr)));
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    m_image.setDevicePixelRatio(1);
    m_image.fill(Qt::transparent);
    const QColor line = colors(Token::Line, 100);
    const QColor signal = colors(Token::Signal, 100);
    // One colour per distinct token fill, resolved once per repaint.
    std::map<std::pair<int, int>, QColor> resolved;
    QPainter p(&m_image);
    const auto& wells = *scene.wells;
    const std::vector<int>& selected = *scene.selected;
    std::size_t nextSelected = 0;
    for (int w = 0; w < static_cast<int>(wells.size()); ++w) {
        const WellAppearance& a = wells[static_cast<std::size_t>(w)];
        auto key = std::make_pair(static_cast<int>(a.fill.token), a.fill.percent);
        auto it = resolved.find(key);
        if (it == resolved.end()) {
            QColor c = colors(a.fill.token, a.fill.percent);
            it = resolved.emplace(key, c.isValid() ? c : QColor(0x88, 0x88, 0x88)).first;
        }
        while (nextSelected < selected.size() && selected[nextSelected] < w) {
            ++nextSelected;
        }
        const bool isSel = nextSelected < selected.size() && selected[nextSelected] == w;
        const QPointF center = wellCenter(w, g) * dpr;
        const int ox = static_cast<int>(std::floor(center.x()));
        const int oy = static_cast<int>(std::floor(center.y()));
        const int phaseX = static_cast<int>(std::lround((center.x() - ox) * 8));
        const int phaseY = static_cast<int>(std::lround((center.y() - oy) * 8));
        const QImage& s = sprite(it->second, isSel ? signal : line, isSel ? 2 : 1, g.wellRadius, dpr, phaseX, phaseY);
        const int half = s.width() / 2;
        p.drawImage(QPoint(ox - half, oy - half), s);
    }
    p.end();
    m_image.setDevicePixelRatio(dpr);
}

void paintWellFocusRing(QPainter& painter, QPointF center, double radius, const QColor& signal)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(signal, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(center, radius + 3, radius + 3);
    painter.restore();
}

namespace {

constexpr double kCardInset = 4;
constexpr double kCardPadX = 10;
constexpr double kCardPadY = 6;
constexpr double kCardLine = 16;
constexpr double kCardMinWidth = 128;

QFont cardFont(std::size_t line)
{
    return line == 0 ? Theme::font(TextSize::Xs, kWeightMedium, FontFamily::Mono) : Theme::font(TextSize::Xs);
}

} // namespace

QRectF hoverCardRect(const std::vector<std::string>& lines, const PlateGeometry& g)
{
    double w = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        w = std::max(w, QFontMetricsF(cardFont(i)).horizontalAdvance(qs(lines[i])));
    }
    const double width = std::max(kCardMinWidth, std::ceil(w) + 2 * kCardPadX);
    const double height = lines.size() * kCardLine + 2 * kCardPadY;
    return {g.width - kCardInset - width, kCardInset, width, height};
}

void paintHoverCard(QPainter& painter, const std::vector<std::string>& lines, const PlateGeometry& g,
                    const TokenColors& colors)
{
    if (lines.empty()) {
        return;
    }
    const QRectF card = hoverCardRect(lines, g);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, card, kRadiusPanel, Shadow::Pop);
    painter.setPen(QPen(colors(Token::Line, 100), 1));
    painter.setBrush(colors(Token::Surface, 100));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QFont f = cardFont(i);
        painter.setFont(f);
        painter.setPen(colors(i < 2 ? Token::Ink : Token::InkMuted, 100));
        const QFontMetricsF fm(f);
        const double top = card.top() + kCardPadY + i * kCardLine;
        const double baseline = top + (kCardLine + fm.ascent() - fm.descent()) / 2;
        painter.drawText(QPointF(card.left() + kCardPadX, baseline), qs(lines[i]));
    }
    painter.restore();
}

} // namespace kestrine::ui
