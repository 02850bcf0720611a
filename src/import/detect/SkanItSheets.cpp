// Thermo SkanIt writes one sheet per step of the session ("Absorbance 1",
// "Blank Subtraction 1", "Standard Curve 1", "Concentration mg/mL",
// "Average, SD, CV% 1"), each opening with "Measurement results", the session
// file, the date, a blank line and the step's title, and each matrix naming
// what it holds in its corner cell ("Abs", "Blank subtracted", "Value",
// "AVG", "Conc. [microg/ml]"). A matrix is named by its step, and by its
// corner too where the step holds several kinds of table. A kinetic run lists
// its readings by number only on the results sheet; the raw data sheet gives
// each well's reading with its wavelength and measurement time.

#include "import/detect/Rules.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

namespace {

struct RawReadings {
    int well = -1;              // the first well listed, on a 96-well plate
    std::vector<double> values; // its readings, in order
    std::vector<double> times;  // and their measurement times
    std::optional<double> nm;   // the one wavelength of the list, if one
};

// The raw data sheet's list: "Well", "Wavelength(s) [nm]", "Raw absorbance",
// "Measurement time(s)", one line per reading, the wells written "A 2".
std::optional<RawReadings> rawReadings(const CellGrid& cells)
{
    for (int h = 0; h < cells.rows(); ++h) {
        if (cells.trimmed(h, 0) != "Well") {
            continue;
        }
        int wavelengthColumn = -1;
        int valueColumn = -1;
        int timeColumn = -1;
        for (int c = 1; c < cells.width(); ++c) {
            const std::string lower = text::toLower(cells.trimmed(h, c));
            if (text::startsWith(lower, "wavelength")) {
                wavelengthColumn = c;
            } else if (text::startsWith(lower, "measurement time")) {
                timeColumn = c;
            } else if (text::startsWith(lower, "raw ")) {
                valueColumn = c;
            }
        }
        if (valueColumn < 0 || timeColumn < 0) {
            continue;
        }
        RawReadings raw;
        std::string first;
        bool oneWavelength = true;
        for (int r = h + 1; r < cells.rows(); ++r) {
            std::string label(cells.trimmed(r, 0));
            std::erase(label, ' ');
            const auto parts = matchWellLabel(label);
            if (!parts) {
                break;
            }
            if (first.empty()) {
                if (parts->row >= 8 || parts->column < 1 || parts->column > 12) {
                    return std::nullopt; // not a well of a 96-well plate
                }
                first = label;
                raw.well = parts->row * 12 + parts->column - 1;
            }
            if (label != first) {
                continue;
            }
            const auto value = cells.number(r, valueColumn);
            const auto time = cells.number(r, timeColumn);
            if (!value || !time) {
                break;
            }
            raw.values.push_back(*value);
            raw.times.push_back(*time);
            if (wavelengthColumn >= 0) {
                const auto nm = cells.number(r, wavelengthColumn);
                oneWavelength = oneWavelength && nm && (!raw.nm || *raw.nm == *nm);
                raw.nm = nm;
            }
        }
        if (!oneWavelength) {
            raw.nm.reset();
        }
        if (raw.well >= 0 && !raw.values.empty()) {
            return raw;
        }
    }
    return std::nullopt;
}

} // namespace

void timeSkanItReadings(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    if (cells.rows() == 0 || !text::startsWith(cells.trimmed(0, 0), sheetOpening)) {
        return;
    }
    std::optional<RawReadings> raw;
    bool looked = false;
    for (DetectedBlock& b : blocks) {
        if (b.shape != "kinetic" || b.timeSeconds || b.format != 96 || !b.label
            || !text::startsWith(*b.label, "Reading ")) {
            continue;
        }
        if (!looked) {
            raw = rawReadings(cells);
            looked = true;
        }
        if (!raw) {
            return;
        }
        const int n = std::atoi(b.label->c_str() + 8);
        if (static_cast<size_t>(raw->well) >= b.values.size()) {
            continue;
        }
        const auto& v = b.values[static_cast<size_t>(raw->well)];
        // The same reading of the same well, as both sheets write it.
        if (n < 0 || static_cast<size_t>(n) >= raw->values.size() || !v
            || std::abs(*v - raw->values[static_cast<size_t>(n)]) > 1e-9) {
            continue;
        }
        b.timeSeconds = raw->times[static_cast<size_t>(n)];
        if (raw->nm && !b.wavelengthNm) {
            b.wavelengthNm = raw->nm;
        }
        b.notes.push_back("Time and wavelength from the raw data sheet, where the first well's reading "
                          + std::to_string(n) + " is the same.");
    }
}

} // namespace kestrine::detect
