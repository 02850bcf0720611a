#pragma once
// Painting of a plate map, apart from the widget.
//
// The vector renderer (below 384 wells) draws the headers, the chamfered
// outline, hatched blanks and inner rings; the bitmap renderer (384 wells and
// more) draws plain discs only. `paintVectorPlate` draws a whole plate as
// vectors on any painter (a PDF gets real lines and text). On screen both
// renderers compose one cached surface per map at the device-pixel ratio,
// and every well is blitted from a small cache of discs pre-rendered by the
// same vector code, so a selection change repaints in about a millisecond.

#include "ui/platemap/PlateGeometry.h"
#include "ui/platemap/WellAppearance.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStaticText>

#include <functional>
#include <map>
#include <optional>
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

/// Everything that decides how one well looks.
struct WellLook {
    QColor fill; ///< ignored when hatched
    bool hatched = false;
    QColor hatch;
    bool hollow = false; ///< the fill as a ring around a canvas centre
    QColor centre;
    QColor stroke;
    double strokeWidth = 1;
    bool innerRing = false;
    QColor ring;
    bool operator<(const WellLook& o) const;
};

/// The look of a well in the vector renderer (`full`) or the bitmap one.
WellLook wellLook(const WellAppearance& appearance, bool selected, bool full, const TokenColors& colors);

/// Thin diagonal hairlines 4 units apart, clipped to the disc.
void paintHatchedDisc(QPainter& painter, QPointF center, double radius, const QColor& lineColor);
/// One well as vectors.
void paintWell(QPainter& painter, QPointF center, double radius, const WellLook& look);
/// Outline and header texts of the vector renderer.
void paintPlateFrame(QPainter& painter, const PlateGeometry& geometry, const TokenColors& colors);
/// The column numbers and row letters: every headerEvery-th one (`all`
/// false), or every one whose text fits its cell (`all` true, the bitmap
/// renderer, whose plates are small and may have grown).
void paintPlateHeaders(QPainter& painter, const PlateGeometry& geometry, const TokenColors& colors, bool all);
/// Captions inside wells (a sample name, else a concentration), elided to
/// the disc; nothing where the disc is too small for one. The font and the
/// laid-out text of each caption are kept for the next repaint.
class WellCaptions {
public:
    explicit WellCaptions(double radius);
    double radius() const { return m_radius; }
    void paint(QPainter& painter, QPointF center, const QString& caption, const QColor& ink);

private:
    double m_radius;
    QFont m_font;
    QFontMetricsF m_metrics;
    std::map<QString, std::optional<QStaticText>> m_shown;
};
/// Discs of at least this radius carry their caption.
constexpr double kCaptionMinRadius = 10;
/// A whole plate of fewer than 384 wells as vectors, in plate coordinates.
void paintVectorPlate(QPainter& painter, const PlateScene& scene, const TokenColors& colors);

/// The plate as one image of the geometry's size at a device-pixel ratio.
class PlateSurface {
public:
    /// Repaints the whole surface; `full` selects the vector renderer's
    /// content (frame, hatch, rings), otherwise plain discs only.
    void render(const PlateScene& scene, qreal dpr, bool full, const TokenColors& colors);
    const QImage& image() const { return m_image; }
    /// Forget the pre-rendered wells and captions (theme change).
    void dropSprites()
    {
        m_sprites.clear();
        m_captions.reset();
    }

private:
    const QImage& sprite(const WellLook& look, double radius, qreal dpr, int phaseX, int phaseY);

    QImage m_image;
    std::map<std::tuple<WellLook, int, int>, QImage> m_sprites;
    std::optional<WellCaptions> m_captions;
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
