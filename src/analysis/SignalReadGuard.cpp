/*
 * Decides whether a read may serve as a plate's signal by comparing its values with two patterns
 * that are not measurements: the standards' own concentrations and running well numbers. Each test
 * walks the wells, skips those without a value and needs a minimum of evidence before it reports a
 * match. The first match yields the sentence to show; no match yields nothing.
 */
#include "analysis/SignalReadGuard.h"

#include "plate/PlateFormat.h"

#include <cmath>
#include <set>

namespace kestrine {

namespace {

constexpr int fewestWells = 6;

std::string quoted(const Read& read)
{
    return "\"" + read.label + "\"";
}

// Every standard well with a concentration and a value reads its concentration.
bool holdsNominalConcentrations(const Plate& plate, const Read& read)
{
    int matched = 0;
    std::set<double> levels;
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (spec.role != "standard" || !spec.concentration) {
            continue;
        }
        const std::optional<double> value = readValue(read, well);
        if (!value) {
            continue;
        }
        const double c = *spec.concentration;
        // The tolerance is absolute up to a concentration of 1 and relative above it: 1e-6 at 0.5,
        // 0.0005 at 500. One well outside it clears the read.
        if (std::abs(*value - c) > 1e-6 * std::max(1.0, std::abs(c))) {
            return false;
        }
        ++matched;
        levels.insert(c);
    }
    // Three wells that all hold 10 match but give one level, which could be chance, so a second
    // level is required.
    return matched >= 3 && levels.size() >= 2;
}

// Down each column the values run 1, 2, 3, … (blank wells end a run), or they
// do so down the whole plate column after column.
bool holdsCountingNumbers(const Plate& plate, const Read& read)
{
    // Must come before plateDimensions, which is asked only about a known format.
    if (!isPlateFormat(plate.format)) {
        return false;
    }
    const PlateDimensions dims = plateDimensions(plate.format);
    int present = 0;
    bool perColumn = true;
    bool throughout = true;
    // `expected` restarts in each column and `next` runs on: with eight filled rows the second
    // column must begin with 1 for the one pattern and 9 for the other.
    int next = 1;
    for (int c = 0; c < dims.cols && (perColumn || throughout); ++c) {
        int expected = 1;
        for (int r = 0; r < dims.rows; ++r) {
            // Wells are numbered row by row, so with 12 columns the second row's third well is 1 ·
            // 12 + 2 = 14.
            const std::optional<double> value = readValue(read, r * dims.cols + c);
            if (!value) {
                // An empty well advances neither count: 1, empty, 2 still matches, while 1, empty,
                // 3 does not.
                continue;
            }
            ++present;
            perColumn = perColumn && *value == expected;
            throughout = throughout && *value == next;
            ++expected;
            ++next;
        }
    }
    return present >= fewestWells && (perColumn || throughout);
}

} // namespace

std::optional<std::string> refusedSignalRead(const Plate& plate, const Read& read)
{
    // Tested first, so a read that fits both patterns is described as concentrations.
    if (holdsNominalConcentrations(plate, read)) {
        return "The read " + quoted(read)
               + " holds the standards' nominal concentrations, not readings, so it cannot be the signal; choose a "
                 "measured read.";
    }
    if (holdsCountingNumbers(plate, read)) {
        return "The read " + quoted(read)
               + " holds the numbers 1, 2, 3, \u2026 down its columns (well or sample numbers), not readings, so it "
                 "cannot be the signal; choose a measured read.";
    }
    return std::nullopt;
}

} // namespace kestrine
