/*
 * Turns a plate format into pixel sizes and converts between wells, header cells and points.
 * Everything derives from one cell size: the header band, disc radius and total size follow from
 * it, so a plate grows by trying other cell sizes. The position functions take the finished
 * geometry by reference and keep no state, so drawing and hit testing agree as long as both are
 * given the same one.
 */
#include "ui/platemap/PlateGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

namespace {

int cellSizeFor(PlateFormat format)
{
    if (format <= 48) {
        return 44;
    }
    switch (format) {
    case 96: return 38;
    case 384: return 20;
    default: return 11;
    }
}

constexpr int kGrownHeaderMin = 16;

PlateGeometry geometryWithCell(PlateFormat format, int cellSize, int minHeader)
{
    const PlateDimensions dims = plateDimensions(format); // fails for an unknown format
    PlateGeometry g;
    g.format = format;
    g.rows = dims.rows;
    g.cols = dims.cols;
    g.cellSize = cellSize;
    // For 96 wells, 38 × 0.6 is 22.8, which rounds to 23, so the plate is 23 + 12 × 38 = 479 wide.
    // A minimum of 0 leaves the rounded value alone.
    g.headerSize = std::max(minHeader, static_cast<int>(std::floor(g.cellSize * 0.6 + 0.5)));
    g.wellRadius = g.cellSize * 0.42;
    g.chamferSize = g.headerSize * 0.7;
    g.width = g.headerSize + g.cols * g.cellSize;
    g.height = g.headerSize + g.rows * g.cellSize;
    g.headerEvery = format >= 384 ? 2 : 1;
    return g;
}

} // namespace

PlateGeometry plateGeometry(PlateFormat format)
{
    plateDimensions(format); // fails for an unknown format
    return geometryWithCell(format, cellSizeFor(format), 0);
}

PlateGeometry plateGeometryFitting(PlateFormat format, QSizeF room)
{
    const PlateGeometry base = plateGeometry(format);
    if (format < 384) {
        return base;
    }
    const int largest = cellSizeFor(96);
    // Cells are tried from large to small, so the first fit is the largest: 38 down to 21 for 384
    // wells. If none fits, the plate keeps its own size even where that exceeds the room.
    for (int cell = largest; cell > base.cellSize; --cell) {
        const PlateGeometry g = geometryWithCell(format, cell, kGrownHeaderMin);
        if (g.width <= room.width() && g.height <= room.height()) {
            return g;
        }
    }
    return base;
}

QPointF wellCenter(int index, const PlateGeometry& g)
{
    const RowCol rc = indexToRowCol(index, g.format);
    return {g.headerSize + rc.col * g.cellSize + g.cellSize / 2.0,
            g.headerSize + rc.row * g.cellSize + g.cellSize / 2.0};
}

QRectF columnHeaderRect(int col, const PlateGeometry& g)
{
    return {static_cast<qreal>(g.headerSize + col * g.cellSize), 0.0, static_cast<qreal>(g.cellSize),
            static_cast<qreal>(g.headerSize)};
}

QRectF rowHeaderRect(int row, const PlateGeometry& g)
{
    return {0.0, static_cast<qreal>(g.headerSize + row * g.cellSize), static_cast<qreal>(g.headerSize),
            static_cast<qreal>(g.cellSize)};
}

int wellAtPoint(QPointF p, const PlateGeometry& g)
{
    if (g.cellSize <= 0) {
        return -1;
    }
    const double fx = (p.x() - g.headerSize) / g.cellSize;
    const double fy = (p.y() - g.headerSize) / g.cellSize;
    // Checked before the casts, which cut toward zero and would turn -0.5 into cell 0. The negated
    // form also rejects NaN.
    if (!(fx >= 0 && fy >= 0 && fx < g.cols && fy < g.rows)) {
        return -1;
    }
    const int col = static_cast<int>(fx);
    const int row = static_cast<int>(fy);
    const double cx = g.headerSize + col * g.cellSize + g.cellSize / 2.0;
    const double cy = g.headerSize + row * g.cellSize + g.cellSize / 2.0;
    const double dx = p.x() - cx, dy = p.y() - cy;
    // Squared distances avoid a root; a point exactly on the edge counts as inside.
    if (dx * dx + dy * dy > g.wellRadius * g.wellRadius) {
        return -1;
    }
    return row * g.cols + col;
}

int columnHeaderAt(QPointF p, const PlateGeometry& g)
{
    if (!(p.y() >= 0 && p.y() < g.headerSize && p.x() >= g.headerSize && p.x() < g.width)) {
        return -1;
    }
    const int col = static_cast<int>((p.x() - g.headerSize) / g.cellSize);
    // With a target on every second header, column indexes 0, 2 and 4 answer and 1 and 3 give -1.
    return col % g.headerEvery == 0 ? col : -1;
}

int rowHeaderAt(QPointF p, const PlateGeometry& g)
{
    if (!(p.x() >= 0 && p.x() < g.headerSize && p.y() >= g.headerSize && p.y() < g.height)) {
        return -1;
    }
    const int row = static_cast<int>((p.y() - g.headerSize) / g.cellSize);
    return row % g.headerEvery == 0 ? row : -1;
}

} // namespace kestrine::ui
