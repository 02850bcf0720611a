#pragma once
// Sizes and well positions of a drawn plate, from its format alone. Lengths
// are device-independent pixels; a plate map is drawn at exactly this size.

#include "plate/PlateFormat.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kestrine::ui {

struct PlateGeometry {
    PlateFormat format = 96;
    int rows = 0;
    int cols = 0;
    int cellSize = 0;
    int headerSize = 0;     ///< cellSize × 0.6, rounded (halves upward)
    double wellRadius = 0;  ///< cellSize × 0.42
    double chamferSize = 0; ///< headerSize × 0.7
    int width = 0;          ///< headerSize + cols × cellSize
    int height = 0;         ///< headerSize + rows × cellSize
    int headerEvery = 1;    ///< only every n-th row and column gets a header target

    bool operator==(const PlateGeometry&) const = default;
};

/// Fails for a format that is not one of the seven plate formats.
PlateGeometry plateGeometry(PlateFormat format);

/// The plates of 384 and 1536 wells grow with the room they are given: the
/// largest cell, up to the 96-well plate's, at which the whole plate fits
/// in `room` (never smaller than the format's own size). A grown plate's
/// header band is at least 16 units, so its row and column texts can be
/// read. Other formats keep their own size.
PlateGeometry plateGeometryFitting(PlateFormat format, QSizeF room);

/// Centre of a well (index checked against the format).
QPointF wellCenter(int index, const PlateGeometry& geometry);

/// The header cell of a column (above the wells) and of a row (left of them).
QRectF columnHeaderRect(int col, const PlateGeometry& geometry);
QRectF rowHeaderRect(int row, const PlateGeometry& geometry);

/// The well whose disc contains `point`, or -1 (gaps, headers, outside).
int wellAtPoint(QPointF point, const PlateGeometry& geometry);
/// The column or row whose header cell contains `point` and carries a header
/// target (a multiple of headerEvery), or -1.
int columnHeaderAt(QPointF point, const PlateGeometry& geometry);
int rowHeaderAt(QPointF point, const PlateGeometry& geometry);

} // namespace kestrine::ui
