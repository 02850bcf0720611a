#include "model/RawRow.h"
#include "support/TestSupport.h"

#include <algorithm>

namespace kestrine {
namespace {

// A row grown by resize holds blank cells it does not store; every way of
// reading and changing it must treat them as cells all the same.
TEST(RawRow, BlankCellsAfterTheLastStoredOneAreCellsLikeAnyOther)
{
    RawRow row{"A1", "0.5"};
    row.resize(6);
    EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(row.storedSize(), 2u);
    EXPECT_EQ(row[5], "");
    EXPECT_EQ(row.back(), "");
    EXPECT_EQ(row.joined(","), "A1,0.5,,,,");
    EXPECT_EQ(std::count(row.begin(), row.end(), ""), 4);
    EXPECT_EQ(row.end() - row.begin(), 6);
    EXPECT_EQ(row.cells(), (std::vector<std::string>{"A1", "0.5", "", "", "", ""}));

    // Equal to the same cells stored outright, and not to a shorter row.
    EXPECT_EQ(row, (RawRow{"A1", "0.5", "", "", "", ""}));
    EXPECT_EQ(row, (std::vector<std::string>{"A1", "0.5", "", "", "", ""}));
    EXPECT_FALSE(row == (RawRow{"A1", "0.5"}));

    // Writing a blank cell stores the ones before it; the width holds.
    row[4] = "x";
    EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(row.joined(","), "A1,0.5,,,x,");

    // An appended cell comes after the blanks, not in their place.
    row.push_back("end");
    EXPECT_EQ(row.joined(","), "A1,0.5,,,x,,end");

    // Shrinking drops cells, stored or not; writing past the end widens.
    row.resize(1);
    EXPECT_EQ(row, (RawRow{"A1"}));
    row[2] = "c";
    EXPECT_EQ(row, (RawRow{"A1", "", "c"}));
    row.resize(5);
    row.back() += "z";
    EXPECT_EQ(row.joined(","), "A1,,c,,z");
}

} // namespace
} // namespace kestrine
