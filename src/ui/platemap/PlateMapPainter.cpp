/*
 * Draws the plate, its wells, captions, focus ring and hover card with QPainter. wellLook() first
 * reduces a well's appearance and selection state to a WellLook, and paintWell() draws that look,
 * either straight onto the target in paintVectorPlate() or into a cached sprite.
 * PlateSurface::render() paints the frame or headers, then blits one sprite per well, then adds
 * captions where the discs are large enough. Sprites and captions outlive a render, so
 * dropSprites() has to be called when the theme changes the colours or fonts behind them.
 */
#include "ui/platemap/PlateMapPainter.h"

#include "ui/controls/QtText.h"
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
    // Sixty percent of the header strip, cut to whole pixels, at most 11 and at least 1 because Qt
    // accepts no pixel size of 0. A strip of 15 gives 9, one of 20 gives 11.
    f.setPixelSize(std::max(1, static_cast<int>(std::min(11.0, g.headerSize * 0.6))));
    return f;
}

} // namespace

bool WellLook::operator<(const WellLook& o) const
{
    // Colours that a look does not use count as 0, so looks differing only in an ignored colour
    // share one sprite. A new field that changes the drawing must join this key, or sprite() would
    // hand out the wrong disc.
    const auto key = [](const WellLook& l) {
        return std::make_tuple(l.hatched ? 0u : l.fill.rgba(), l.hatched, l.hatched ? l.hatch.rgba() : 0u,
                               l.hollow ? l.centre.rgba() : 0u, l.stroke.rgba(), l.strokeWidth, l.innerRing,
                               l.innerRing ? l.ring.rgba() : 0u);
    };
    return key(*this) < key(o);
}

WellLook wellLook(const WellAppearance& a, bool selected, bool full, const TokenColors& colors)
{
    WellLook look;
    QColor fill = colors(a.fill.token, a.fill.percent);
    look.fill = fill.isValid() ? fill : QColor(0x88, 0x88, 0x88); // a token without a value
    // `full` gates only the hatch and the inner ring; the hollow centre and the selection stroke
    // apply to both renderers.
    look.hatched = full && a.hatched;
    if (look.hatched) {
        look.hatch = colors(Token::BlankHatch, 100);
    }
    look.hollow = a.hollow;
    if (look.hollow) {
        look.centre = colors(Token::Canvas, 100);
    }
    look.stroke = selected ? colors(Token::Signal, 100) : colors(Token::Line, 100);
    look.strokeWidth = selected ? 2 : 1;
    look.innerRing = full && hasRole(a.spec);
    if (look.innerRing) {
        look.ring = colors(Token::Line, 100);
    }
    return look;
}

void paintHatchedDisc(QPainter& painter, QPointF c, double r, const QColor& lineColor)
{
    painter.save();
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    painter.setClipPath(disc, Qt::IntersectClip);
    painter.setPen(QPen(lineColor, 1, Qt::SolidLine, Qt::FlatCap));
    // Lines x + y = const running from upper right to lower left, spaced so
    // that neighbouring lines lie kHatchSpacing apart, one through the centre.
    const double d = kHatchSpacing * std::sqrt(2.0);
    const double s0 = c.x() + c.y();
    // Neighbouring lines differ by d in x + y, which is 4 units of distance. For r = 10, d is
    // about 5.66 and n = ceil(3.54) = 4, giving nine lines at distances 0 to 16 on both sides of
    // the centre; the clip removes those beyond the rim.
    const int n = static_cast<int>(std::ceil(2 * r / d));
    for (int i = -n; i <= n; ++i) {
        const double k = s0 + i * d;
        painter.drawLine(QPointF(k - (c.y() - r - 1), c.y() - r - 1), QPointF(k - (c.y() + r + 1), c.y() + r + 1));
    }
    painter.restore();
}

// Leaves the painter's pen and brush changed, so a caller that needs them must save them. The
// order matters: the hollow centre has to cover the fill already drawn. With r = 10 it covers 5
// units and leaves a band of fill from 5 to 10.
void paintWell(QPainter& painter, QPointF center, double r, const WellLook& look)
{
    // The hatch replaces the fill: a blank well shows hairlines over
    // whatever lies beneath.
    if (look.hatched) {
        paintHatchedDisc(painter, center, r, look.hatch);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setBrush(look.fill);
    }
    painter.setPen(QPen(look.stroke, look.strokeWidth));
    painter.drawEllipse(center, r, r);
    if (look.hollow) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.centre);
        painter.drawEllipse(center, r * 0.5, r * 0.5);
    }
    if (look.innerRing && !look.hollow) {
        // The ring's 40 % multiplies whatever opacity the painter already has, which is then put
        // back for the next well.
        const qreal opacity = painter.opacity();
        painter.setOpacity(opacity * 0.4);
        painter.setPen(QPen(look.ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(center, r * 0.6, r * 0.6);
        painter.setOpacity(opacity);
    }
}

void paintPlateFrame(QPainter& painter, const PlateGeometry& g, const TokenColors& colors)
{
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

    painter.restore();
    paintPlateHeaders(painter, g, colors, false);
}

void paintPlateHeaders(QPainter& painter, const PlateGeometry& g, const TokenColors& colors, bool all)
{
    const double h = g.headerSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = headerFont(g);
    const QFontMetricsF fm(font);
    painter.setFont(font);
    painter.setPen(colors(Token::InkFaint, 100));
    // With `all`, every header whose widest text fits; else every other.
    const bool colsFit = fm.horizontalAdvance(QString::number(g.cols)) + 4 <= g.cellSize;
    const bool rowsFit = fm.height() <= g.cellSize;
    // The last column number stands for the widest one, with 4 units to spare. n counts from 0, so
    // a step of 2 labels columns 1, 3, 5 and rows likewise. headerEvery must be at least 1, or the
    // loops would not end.
    const int colStep = all && colsFit ? 1 : g.headerEvery;
    const int rowStep = all && rowsFit ? 1 : g.headerEvery;
    for (int n = 0; n < g.cols; n += colStep) {
        const QString text = QString::number(n + 1);
        const double x = h + n * g.cellSize + g.cellSize / 2.0;
        painter.drawText(QPointF(x - fm.horizontalAdvance(text) / 2, h * 0.65), text);
    }
    for (int n = 0; n < g.rows; n += rowStep) {
        const QString text = qs(rowLetters(n));
        const double y = h + n * g.cellSize + g.cellSize / 2.0 + 4;
        painter.drawText(QPointF(h * 0.5 - fm.horizontalAdvance(text) / 2, y), text);
    }
    painter.restore();
}

namespace {

QFont captionFont(double radius)
{
    QFont font = Theme::font(TextSize::Micro, kWeightMedium);
    // Kept between 8 and 11 px: a radius of 10 gives 6, raised to 8; 16 gives 9; 20 gives 12,
    // lowered to 11.
    font.setPixelSize(std::clamp(static_cast<int>(radius * 0.6), 8, 11));
    return font;
}

} // namespace

// m_metrics is built from m_font, so the font must stay declared before it in the class.
WellCaptions::WellCaptions(double radius)
    : m_radius(radius)
    , m_font(captionFont(radius))
    , m_metrics(m_font)
{
}

void WellCaptions::paint(QPainter& painter, QPointF center, const QString& caption, const QColor& ink)
{
    if (caption.isEmpty() || m_radius < kCaptionMinRadius) {
        return;
    }
    // Each caption is elided and laid out once, to 90 % of the disc's diameter. If nothing but the
    // ellipsis would be left, an empty optional is stored, so that the caption is skipped next
    // time without being measured again. The ink is not part of the entry; the pen supplies it at
    // drawing time.
    auto it = m_shown.find(caption);
    if (it == m_shown.end()) {
        const QString shown = m_metrics.elidedText(caption, Qt::ElideRight, m_radius * 1.8);
        std::optional<QStaticText> text;
        if (!shown.isEmpty() && shown != QStringLiteral("…")) {
            text.emplace(shown);
            text->setTextFormat(Qt::PlainText);
            text->prepare(QTransform(), m_font);
        }
        it = m_shown.emplace(caption, std::move(text)).first;
    }
    if (!it->second) {
        return;
    }
    painter.setFont(m_font);
    painter.setPen(ink);
    const QSizeF size = it->second->size();
    painter.drawStaticText(QPointF(center.x() - size.width() / 2, center.y() - size.height() / 2), *it->second);
}

void paintVectorPlate(QPainter& painter, const PlateScene& scene, const TokenColors& colors)
{
    const PlateGeometry& g = *scene.geometry;
    paintPlateFrame(painter, g, colors);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& wells = *scene.wells;
    for (int w = 0; w < static_cast<int>(wells.size()); ++w) {
        const WellLook look = wellLook(wells[static_cast<std::size_t>(w)], isSelected(*scene.selected, w), true,
                                       colors);
        paintWell(painter, wellCenter(w, g), g.wellRadius, look);
    }
    painter.restore();
}

const QImage& PlateSurface::sprite(const WellLook& look, double radius, qreal dpr, int phaseX, int phaseY)
{
    // The key holds neither radius nor ratio, so a change of either must empty the cache first.
    if (radius != m_spriteRadius || dpr != m_spriteDpr) {
        m_sprites.clear();
        m_spriteRadius = radius;
        m_spriteDpr = dpr;
    }
    const auto key = std::make_tuple(look, phaseX, phaseY);
    auto it = m_sprites.find(key);
    if (it != m_sprites.end()) {
        return it->second;
    }
    // Half the sprite in device pixels, with one pixel to spare for the phase shift and
    // antialiasing. Radius 10, stroke 2 and ratio 1.5 give 18 + 1 = 19, hence an image of 39 by 39
    // whose centre lies in pixel 19. The odd size lets render() recover this value as width / 2.
    const int half = static_cast<int>(std::ceil((radius + look.strokeWidth) * dpr)) + 1;
    QImage img(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(half + phaseX / 8.0, half + phaseY / 8.0);
    p.scale(dpr, dpr);
    paintWell(p, QPointF(0, 0), radius, look);
    p.end();
    return m_sprites.emplace(key, std::move(img)).first->second;
}

void PlateSurface::render(const PlateScene& scene, qreal dpr, bool full, const TokenColors& colors)
{
    const PlateGeometry& g = *scene.geometry;
    const QSize size(static_cast<int>(std::ceil(g.width * dpr)), static_cast<int>(std::ceil(g.height * dpr)));
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    // At a ratio other than 1 the painter would scale by itself. Here the frame is scaled
    // explicitly and the sprites are placed in device pixels; the true ratio is set again once
    // painting has ended.
    m_image.setDevicePixelRatio(1);
    m_image.fill(Qt::transparent);
    QPainter p(&m_image);
    p.save();
    p.scale(dpr, dpr);
    if (full) {
        paintPlateFrame(p, g, colors);
    } else {
        paintPlateHeaders(p, g, colors, true);
    }
    p.restore();
    // Looks resolved once per distinct appearance and selection state.
    std::map<std::pair<std::tuple<int, int, bool, bool>, bool>, WellLook> looks;
    const auto& wells = *scene.wells;
    const std::vector<int>& selected = *scene.selected;
    std::size_t nextSelected = 0;
    for (int w = 0; w < static_cast<int>(wells.size()); ++w) {
        const WellAppearance& a = wells[static_cast<std::size_t>(w)];
        // Walks the selection alongside the wells instead of searching it for each one, which
        // works only because it is ascending. With {3, 7}, the index rests on 3 until well 4 moves
        // it on to 7.
        while (nextSelected < selected.size() && selected[nextSelected] < w) {
            ++nextSelected;
        }
        const bool isSel = nextSelected < selected.size() && selected[nextSelected] == w;
        const auto key = std::make_pair(
            std::make_tuple(static_cast<int>(a.fill.token), a.fill.percent, a.hatched, hasRole(a.spec)), isSel);
        auto it = looks.find(key);
        if (it == looks.end()) {
            it = looks.emplace(key, wellLook(a, isSel, full, colors)).first;
        }
        const QPointF center = wellCenter(w, g) * dpr;
        // Splits the centre into a whole pixel and a phase in eighths, so wells with equal phases
        // share a sprite and land within a sixteenth of a pixel of their true place. A centre at
        // 30.4 gives pixel 30 and phase 3, drawn at 30.375. A fraction near 1 rounds to phase 8, a
        // full pixel.
        const int ox = static_cast<int>(std::floor(center.x()));
        const int oy = static_cast<int>(std::floor(center.y()));
        const int phaseX = static_cast<int>(std::lround((center.x() - ox) * 8));
        const int phaseY = static_cast<int>(std::lround((center.y() - oy) * 8));
        const QImage& s = sprite(it->second, g.wellRadius, dpr, phaseX, phaseY);
        const int half = s.width() / 2;
        p.drawImage(QPoint(ox - half, oy - half), s);
    }
    if (g.wellRadius >= kCaptionMinRadius) {
        p.scale(dpr, dpr);
        // Ink or canvas, whichever stands out more from the well's fill as
        // it shows over the canvas (a bright heat-map step takes dark text).
        const QColor ink = colors(Token::Ink, 100);
        const QColor canvas = colors(Token::Canvas, 100);
        auto lightness = [](const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
        std::map<std::pair<int, int>, QColor> inks;
        if (!m_captions || m_captions->radius() != g.wellRadius) {
            m_captions.emplace(g.wellRadius);
        }
        for (int w = 0; w < static_cast<int>(wells.size()); ++w) {
            const WellAppearance& a = wells[static_cast<std::size_t>(w)];
            if (!hasRole(a.spec)) {
                continue;
            }
            const auto key = std::make_pair(static_cast<int>(a.fill.token), a.fill.percent);
            auto it = inks.find(key);
            if (it == inks.end()) {
                const QColor fill = colors(a.fill.token, a.fill.percent);
                // A translucent fill is mixed with the canvas by its alpha, and an invalid one
                // counts as bare canvas. With ink at 0.9, canvas at 0.1 and a fill showing as 0.7,
                // the distances are 0.2 and 0.6, so canvas is taken; a tie goes to ink.
                const double alpha = fill.isValid() ? fill.alphaF() : 0;
                const double shown = alpha * (fill.isValid() ? lightness(fill) : 0) + (1 - alpha) * lightness(canvas);
                const bool inkWins = std::abs(lightness(ink) - shown) >= std::abs(lightness(canvas) - shown);
                it = inks.emplace(key, inkWins ? ink : canvas).first;
            }
            m_captions->paint(p, wellCenter(w, g), qs(wellCaption(a.spec)), it->second);
        }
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
    // The 2-unit pen covers radius + 2 to radius + 4, clear of a selected well's outline, which
    // ends at radius + 1.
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
    // The right edge is fixed near the plate's top right corner and longer text widens the card to
    // the left. Five lines make it 5 * 16 + 12 = 92 high. setHovered() repaints by this same
    // rectangle, so the painted card must not depart from it.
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
        // Centres the text's ascent and descent in its 16-unit line: 9 and 3 put the baseline 11
        // below the top.
        const double baseline = top + (kCardLine + fm.ascent() - fm.descent()) / 2;
        painter.drawText(QPointF(card.left() + kCardPadX, baseline), qs(lines[i]));
    }
    painter.restore();
}

} // namespace kestrine::ui
