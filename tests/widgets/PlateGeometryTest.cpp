/*
 * Pins the plate layout for formats from 6 to 1536 wells, first at each format's own size and then
 * grown into a given room. The fitted layouts are also held against the plain ones, which act as
 * their lower bound.
 */
#include "ui/platemap/PlateGeometry.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kestrine;
using namespace kestrine::ui;

TEST(PlateGeometry, SizesOfEveryFormat)
{
    struct Case {
        PlateFormat format;
        int rows, cols, cell, header;
        double radius, chamfer;
        int width, height, every;
    };
    // The sizes hang together: a width is columns times cell plus header, so 96 wells give 12 * 38
    // + 23 = 479, and the height uses the rows in the same way. The radius is 0.42 of the cell and
    // the chamfer 0.7 of the header.
    const Case cases[] = {
        {6, 2, 3, 44, 26, 18.48, 18.2, 158, 114, 1},   {12, 3, 4, 44, 26, 18.48, 18.2, 202, 158, 1},
        {24, 4, 6, 44, 26, 18.48, 18.2, 290, 202, 1},  {48, 6, 8, 44, 26, 18.48, 18.2, 378, 290, 1},
        {96, 8, 12, 38, 23, 15.96, 16.1, 479, 327, 1}, {384, 16, 24, 20, 12, 8.4, 8.4, 492, 332, 2},
        {1536, 32, 48, 11, 7, 4.62, 4.9, 535, 359, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const PlateGeometry g = plateGeometry(c.format);
        EXPECT_EQ(g.format, c.format);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.cols, c.cols);
        EXPECT_EQ(g.cellSize, c.cell);
        EXPECT_EQ(g.headerSize, c.header);
        EXPECT_DOUBLE_EQ(g.wellRadius, c.radius);
        EXPECT_DOUBLE_EQ(g.chamferSize, c.chamfer);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.headerEvery, c.every);
    }
}

TEST(PlateGeometry, TheBigPlatesGrowIntoTheirRoomAndNoOtherDoes)
{
    struct Case {
        PlateFormat format;
        double width, height;
        int cell, header;
    };
    // For 384 wells in 880 by 560, a cell of 33 needs 16 * 33 + 20 = 548 in height, while 34 would
    // need 564.
    const Case cases[] = {
        {96, 2000, 2000, 38, 23}, // a 96-well plate keeps its size
        {384, 400, 300, 20, 12},  // too little room: the format's own size
        {384, 880, 560, 33, 20},  // 1280 × 800: the height decides
        {384, 1500, 900, 38, 23}, // never past the 96-well cell
        {1536, 880, 560, 17, 16}, // the header band stays readable
        {1536, 1500, 900, 27, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const PlateGeometry g = plateGeometryFitting(c.format, QSizeF(c.width, c.height));
        EXPECT_EQ(g.cellSize, c.cell);
        EXPECT_EQ(g.headerSize, c.header);
        // A room smaller than the plate does not shrink it, so the bound is the larger of the room
        // and the format's own size.
        EXPECT_LE(g.width, std::max<double>(c.width, plateGeometry(c.format).width));
        EXPECT_LE(g.height, std::max<double>(c.height, plateGeometry(c.format).height));
        EXPECT_EQ(g.headerEvery, plateGeometry(c.format).headerEvery);
    }
}

TEST(PlateGeometry, UnknownFormatFails)
{
    // A count that is no plate format throws and is not taken to the nearest one.
    EXPECT_THROW(plateGeometry(95), std::exception);
}
