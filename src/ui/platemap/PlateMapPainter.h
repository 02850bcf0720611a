#pragma once
// Painting of a plate map, apart from the widget: the vector renderer
// (headers, chamfered outline, hatched blanks, inner rings), the bitmap
// surface of large plates (wells only, blitted from pre-rendered discs), the
// keyboard focus ring and the hover card.

#include "ui/platemap/PlateGeometry.h"
#include "ui/platemap/WellAppearance.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class QPainter;

namespace kestrine::ui {

/// Resolves a token at an opacity to a colour of the current mode.
using TokenColors = std::function<QColor(Token, int percent)>;

struct PlateScene {
    const PlateGeometry* geometry = nullptr;
    const std::vector<WellAppearance>* wells = nullptr;
    const std::vector<int>* selected = nullptr; ///< ascending
};

/// Thin diagonal hairlines 4 units apart, in plate coordinates, clipped to
/// the disc.
void paintHatchedDisc(QPainter& painter, QPointF center, double radius, const QColor& lineColor);

/// Everything below 384 wells, in plate coordinates.
void paintVectorPlate(QPainter& painter, const PlateScene& scene, const TokenColors& colors);

/// The wells of a large plate into one image of the geometry's size at a
/// device-pixel ratio; discs come from a small cache of pre-rendered sprites.
class PlateSurface {
public:
    /// Repaints the whole surface.
    void render(const PlateScene& scene, qreal dpr, const TokenColors& colors);
    const QImage& image() const { return m_image; }
    /// Forget the sprites (theme change).
    void dropSprites() { m_sprites.clear(); }

private:
    const QImage& sprite(const QColor& fill, const QColor& stroke, double strokeWidth, double radius, qreal dpr,
                         int phaseX, int phaseY);

    QImage m_image;
    std::map<std::tuple<QRgb, QRgb, int, int, int>, QImage> m_sprites;
    double m_spriteRadius = 0;
    qreal m_spriteDpr = 0;
};

/// The keyboard focus ring of a well: 2 px signal outline 2 px outside the disc.
void paintWellFocusRing(QPainter& painter, QPointF center, double radius, const QColor& signal);

/// The hover card's rectangle in plate coordinates for these lines.
QRectF hoverCardRect(const std::vector<std::string>& lines, const PlateGeometry& geometry);
void paintHoverCard(QPainter& painter, const std::vector<std::string>& lines, const PlateGeometry& geometry,
                    const TokenColors& colors);

} // namespace kestrine::ui
