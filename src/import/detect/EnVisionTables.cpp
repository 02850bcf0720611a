// PerkinElmer EnVision writes each read as a bare matrix of numbers under a
// "Plate information" table (the plate number, the label read or the
// formula calculated: "BCA Absorbance @ 562(1)", "Calc 1: Crosstalk = ...")
// and a "Background information" table. The matrix is named by that label,
// and the table above is what places it, more surely than a bare island.

#include "import/detect/Rules.h"
#include "util/Text.h"

#include <algorithm>
#include <cstdlib>

namespace kestrine::detect {

namespace {

constexpr std::string_view plateInformation = "Plate information";
constexpr int lookBack = 30; // lines from a matrix up to its "Plate information"

// The column of the header row whose heading is `name`, or -1.
int columnNamed(const CellGrid& cells, int row, std::string_view name)
{
    for (int c = 0; c < cells.width(); ++c) {
        if (text::equalsIgnoreCase(cells.trimmed(row, c), name)) {
            return c;
        }
    }
    return -1;
}

// "BCA Absorbance @ 562(1)" → 562.
std::optional<double> wavelengthAfterAt(std::string_view label)
{
    const size_t at = label.find('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = text::trimView(label.substr(at + 1));
    size_t digits = 0;
    while (digits < rest.size() && text::isDigit(rest[digits])) {
        ++digits;
    }
    if (digits != 3) {
        return std::nullopt;
    }
    const double nm = std::atof(std::string(rest.substr(0, 3)).c_str());
    return nm >= 200 && nm <= 1000 ? std::optional<double>(nm) : std::nullopt;
}

} // namespace

void nameEnVisionTables(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    for (DetectedBlock& b : blocks) {
        if (b.label || !hasNote(b, bareIslandNote)) {
            continue;
        }
        int info = -1;
        for (int r = b.region.r0 - 1; r >= 0 && r >= b.region.r0 - lookBack; --r) {
            if (cells.trimmed(r, 0) == plateInformation) {
                info = r;
                break;
            }
        }
        if (info < 0 || info + 2 >= b.region.r0 || !text::equalsIgnoreCase(cells.trimmed(info + 1, 0), "Plate")) {
            continue;
        }
        const int labelColumn = std::max(columnNamed(cells, info + 1, "Label"),
                                         columnNamed(cells, info + 1, "Formula"));
        if (labelColumn < 0 || cells.trimmed(info + 2, labelColumn).empty()) {
            continue;
        }
        const std::string label(cells.trimmed(info + 2, labelColumn));
        b.label = label;
        std::erase(b.notes, std::string(bareIslandNote));
        b.notes.push_back("EnVision read: the matrix under the \"Plate information\" of plate "
                          + std::string(cells.trimmed(info + 2, 0)) + ", named by its "
                          + std::string(cells.trimmed(info + 1, labelColumn)) + " \"" + label + "\".");
        if (!b.wavelengthNm) {
            if ((b.wavelengthNm = wavelengthAfterAt(label))) {
                b.notes.push_back("Wavelength read from the label \"" + label + "\".");
            }
        }
        double filled = 0;
        for (const auto& v : b.values) {
            filled += v ? 1 : 0;
        }
        b.confidence = blockConfidence({Anchor::Title, 1, 1, 1}, filled / static_cast<double>(b.values.size()));
    }
}

} // namespace kestrine::detect
