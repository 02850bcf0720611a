// Lettered matrices named by the table itself: Gen5 ends every row with the
// data set's name ("Read 1:450,490", "Max V [Read 2:450,490]" after the twelfth
// column), whatever the lines above say (a title above is often only the read
// the data set was computed from); a plate map written by hand or by plater
// names each table in its corner cell ("Concentration", "Killing").

#include "import/detect/Rules.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

namespace {

constexpr std::string_view labelAboveNotePrefix = "Label found above the block: \"";

// The one name every lettered row of the block ends in, if there is one.
std::optional<std::string> nameColumnOf(const CellGrid& cells, const DetectedBlock& b)
{
    const int nameColumn = b.region.c1 + 1;
    std::optional<std::string> name;
    int rows = 0;
    for (int r = b.region.r0 + 1; r <= b.region.r1; ++r) {
        if (cells.isBlank(r, b.region.c0)) {
            continue; // a tolerated blank row
        }
        const std::string_view cell = cells.trimmed(r, nameColumn);
        if (cell.empty() || cells.isValue(r, nameColumn) || cells.isWellLabel(r, nameColumn)
            || (name && *name != cell)) {
            return std::nullopt;
        }
        name = std::string(cell);
        ++rows;
    }
    return rows >= 2 ? name : std::nullopt;
}

bool isStacked(const DetectedBlock& b)
{
    return std::any_of(b.notes.begin(), b.notes.end(),
                       [](const std::string& n) { return text::startsWith(n, "Stacked result rows:"); });
}

} // namespace

void nameMatricesByNameColumn(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    for (DetectedBlock& b : blocks) {
        if (b.shape != "matrix" || hasNote(b, manualRegionNote) || isStacked(b)) {
            continue;
        }
        const std::optional<std::string> name = nameColumnOf(cells, b);
        if (!name || b.label == name) {
            continue;
        }
        std::erase_if(b.notes, [](const std::string& n) { return text::startsWith(n, labelAboveNotePrefix); });
        b.label = *name;
        b.notes.push_back("Named by the column beside its rows: \"" + *name + "\".");
    }
}

void nameMatricesByCorner(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    for (DetectedBlock& b : blocks) {
        if (b.label || b.shape != "matrix" || hasNote(b, manualRegionNote)) {
            continue;
        }
        const std::string_view corner = cells.trimmed(b.region.r0, b.region.c0);
        // A word or two, not a reader's mark ("<>") nor a number.
        const auto letters = std::count_if(corner.begin(), corner.end(), [](char c) { return text::isAsciiLetter(c); });
        if (letters < 2 || corner.size() > 40 || cells.isValue(b.region.r0, b.region.c0)) {
            continue;
        }
        b.label = std::string(corner);
        b.notes.push_back("Named by its corner cell: \"" + std::string(corner) + "\".");
    }
}

} // namespace kestrine::detect
