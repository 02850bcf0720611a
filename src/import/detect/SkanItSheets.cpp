// Thermo SkanIt writes one sheet per step of the session ("Absorbance 1",
// "Blank Subtraction 1", "Standard Curve 1", "Concentration mg/mL",
// "Average, SD, CV% 1"), each opening with "Measurement results", the session
// file, the date, a blank line and the step's title, and each matrix naming
// what it holds in its corner cell ("Abs", "Blank subtracted", "Value",
// "AVG", "Conc. [microg/ml]"). A matrix is named by its step, and by its
// corner too where the step holds several kinds of table.

#include "import/detect/Rules.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

namespace {

constexpr std::string_view sheetOpening = "Measurement results";

// Corner words that say only "the step's readings".
bool cornerIsTheStep(std::string_view corner)
{
    for (std::string_view word : {"Abs", "RLU", "Lum", "Fluor", "FI", "Blank subtracted", "Value", "Signal"}) {
        if (text::equalsIgnoreCase(corner, word)) {
            return true;
        }
    }
    return false;
}

} // namespace

void nameSkanItTables(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    if (cells.rows() == 0 || cells.trimmed(0, 0) != sheetOpening) {
        return;
    }
    std::vector<int> openings; // rows opening a sheet
    for (int r = 0; r < cells.rows(); ++r) {
        if (cells.trimmed(r, 0) == sheetOpening) {
            openings.push_back(r);
        }
    }
    for (DetectedBlock& b : blocks) {
        if (b.label || b.shape != "matrix") {
            continue;
        }
        auto after = std::upper_bound(openings.begin(), openings.end(), b.region.r0);
        if (after == openings.begin()) {
            continue;
        }
        const int opening = *(after - 1);
        const std::string title(cells.trimmed(opening + 4, 0));
        const std::string corner(cells.trimmed(b.region.r0, b.region.c0));
        if (title.empty() || opening + 4 >= b.region.r0) {
            continue;
        }
        b.label = corner.empty() || cornerIsTheStep(corner) ? title : corner + " (" + title + ")";
        b.notes.push_back("Named by its SkanIt step \"" + title + "\""
                          + (corner.empty() ? std::string() : " and its corner cell \"" + corner + "\"") + ".");
    }
}

} // namespace kestrine::detect
