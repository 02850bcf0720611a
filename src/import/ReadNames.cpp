/*
 * Gives detected blocks a better label, wavelength and temperature from the lines the export
 * writes around them. One pass starts from blocks labelled by a temperature, finds a "Label1" cell
 * just above and follows its number to the measurement's wavelength. The other walks up from an
 * unnamed block to its section's "Name" row, then matches section names against the labels of
 * blocks that still have no wavelength. Both change the blocks in place, leave the grid alone,
 * fill a temperature or wavelength only where the block has none, and add a note when they rename.
 */
#include "import/ReadNames.h"

#include "import/CellValue.h"

#include "util/NumberText.h"
#include "util/Text.h"

#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>

namespace kestrine {

namespace {

// Reads the number the text starts with and ignores what follows, so " 485 nm" gives 485. Trimming
// comes first because from_chars does not skip leading blanks.
std::optional<double> leadingNumber(std::string_view text)
{
    text = text::trimView(text);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

/// "24.8 °C" → 24.8; none for anything else.
std::optional<double> temperatureLabel(std::string_view label)
{
    label = text::trimView(label);
    constexpr std::string_view degrees = "\u00B0C";
    if (!text::endsWith(label, degrees)) {
        return std::nullopt;
    }
    const std::string_view number = text::trimView(label.substr(0, label.size() - degrees.size()));
    auto value = leadingNumber(number);
    if (!value) {
        return std::nullopt;
    }
    // leadingNumber accepts any tail and also exponents, so each character is checked here: "24.8
    // 25 °C" and "1e2 °C" are no temperature labels.
    for (char c : number) {
        if (!(text::isDigit(c) || c == '.' || c == '-')) {
            return std::nullopt;
        }
    }
    return value;
}

/// "Label1" → 1.
std::optional<int> labelNumber(std::string_view cell)
{
    cell = text::trimView(cell);
    if (!text::startsWith(cell, "Label") || cell.size() == 5) {
        return std::nullopt;
    }
    int n = 0;
    auto [end, ec] = std::from_chars(cell.data() + 5, cell.data() + cell.size(), n);
    // The digits must run to the end of the cell, so "Label1 raw" is refused.
    if (ec != std::errc() || end != cell.data() + cell.size()) {
        return std::nullopt;
    }
    return n;
}

/// The wavelength the export gives measurement n: the "Measurement
/// wavelength: 485 nm" line within a few lines after "Measurement n:".
std::optional<double> measurementWavelength(const RawGrid& grid, int n)
{
    const std::string heading = "Measurement " + std::to_string(n) + ":";
    for (size_t r = 0; r < grid.size(); ++r) {
        // The whole cell is compared, colon included, so a search for measurement 1 does not stop
        // at "Measurement 12:".
        if (text::trimView(cellAt(grid, static_cast<long long>(r), 0)) != heading) {
            continue;
        }
        for (size_t k = r + 1; k < grid.size() && k <= r + 6; ++k) {
            const std::string_view line = text::trimView(cellAt(grid, static_cast<long long>(k), 0));
            constexpr std::string_view prefix = "Measurement wavelength:";
            // Tested before the check for the next heading, because a wavelength line with nothing
            // after its colon also starts with "Measurement " and ends with a colon.
            if (text::startsWith(line, prefix)) {
                return leadingNumber(line.substr(prefix.size()));
            }
            if (text::startsWith(line, "Measurement ") && text::endsWith(line, ":")) {
                break; // the next measurement
            }
        }
        // The first heading with this number decides; a later one of the same number is not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void nameReadsByMeasurement(std::vector<DetectedBlock>& blocks, const RawGrid& grid)
{
    for (DetectedBlock& block : blocks) {
        if (!block.label) {
            continue;
        }
        // A label that is more than a temperature stays as it is, so blocks already named by
        // something else pass through untouched.
        const std::optional<double> temperature = temperatureLabel(*block.label);
        if (!temperature) {
            continue;
        }
        std::optional<int> measurement;
        std::string labelText;
        // Looks at up to three rows above the block, nearest first, and in each row at the block's
        // last column before its first. The break below leaves only the column loop; the test on
        // measurement ends the row loop.
        for (int r = block.region.r0 - 1; r >= std::max(0, block.region.r0 - 3) && !measurement; --r) {
            for (int c : {block.region.c1, block.region.c0}) {
                const std::string& cell = cellAt(grid, r, c);
                if ((measurement = labelNumber(cell))) {
                    labelText = std::string(text::trimView(cell));
                    break;
                }
            }
        }
        if (!measurement) {
            continue;
        }
        const std::optional<double> nm = measurementWavelength(grid, *measurement);
        if (nm && !block.wavelengthNm) {
            block.wavelengthNm = *nm;
        }
        // Copied before the label is overwritten, since the note quotes it. With "24.8 °C" under
        // "Label1" and a wavelength of 485, the label becomes "485 nm" and 24.8 goes to
        // temperatureC.
        const std::string old = *block.label;
        block.label = nm ? plainNumber(*nm) + " nm" : labelText;
        if (!block.temperatureC) {
            block.temperatureC = *temperature;
        }
        block.notes.push_back("Read named by its measurement: \"" + *block.label + "\" (the export heads it \""
                              + labelText + "\", read at " + old + ").");
    }
}

void nameReadsBySection(std::vector<DetectedBlock>& blocks, const RawGrid& grid)
{
    for (DetectedBlock& block : blocks) {
        const bool valueList = block.label && block.shape == "long"
                               && text::equalsIgnoreCase(text::trimView(*block.label), "Value");
        const bool bareMatrix = !block.label && block.shape == "matrix"
                                && text::trimView(cellAt(grid, block.region.r0, block.region.c0)) == "<>";
        if (!valueList && !bareMatrix) {
            continue;
        }
        std::optional<std::string> name;
        std::optional<double> temperature;
        std::optional<double> wavelength;
        // Walks upwards from the row above the block, so the settings are met before the "Name"
        // row that stands over them, and the value nearest the block wins. The walk ends after 60
        // rows at most.
        for (int r = block.region.r0 - 1; r >= std::max(0, block.region.r0 - 60); --r) {
            const std::string_view first = text::trimView(cellAt(grid, r, 0));
            if (first == "End Time" || first == "<>") {
                break; // the section before
            }
            if (first == "Temperature" && !temperature) {
                temperature = parseNumberText(text::trimView(cellAt(grid, r, 4)));
            }
            // "Measurement wavelength  600  nm", "Measurement wavelength [nm]  570".
            if (text::startsWith(first, "Measurement wavelength") && !wavelength) {
                const auto nm = parseNumberText(text::trimView(cellAt(grid, r, 4)));
                // A number outside 200 to 1000 is not taken, and the walk goes on to look for
                // another wavelength row.
                if (nm && *nm >= 200 && *nm <= 1000) {
                    wavelength = nm;
                }
            }
            if (first == "Name") {
                if (const std::string_view named = text::trimView(cellAt(grid, r, 1)); !named.empty()) {
                    name = std::string(named);
                }
                // Stops even when the name cell is empty; going on would take the name of a
                // section further up.
                break;
            }
            if (first == "Mode") {
                break;
            }
        }
        // Without a name the block stays wholly unchanged, and a temperature or wavelength found
        // on the way is dropped.
        if (!name) {
            continue;
        }
        // The note must be built before the next statement replaces the label it quotes.
        block.notes.push_back("Read named by its section: \"" + *name + "\""
                              + (block.label ? " (the export heads the column \"" + *block.label + "\")." : "."));
        block.label = *name;
        if (!block.temperatureC && temperature) {
            block.temperatureC = temperature;
        }
        if (!block.wavelengthNm && wavelength) {
            block.wavelengthNm = wavelength;
        }
    }
    // Reads named elsewhere ("OD600" over a kinetic table) take the
    // measurement wavelength of the section of that name.
    std::unordered_map<std::string, double> wavelengthOfName;
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        const std::string_view named = text::trimView(cellAt(grid, r, 1));
        if (text::trimView(cellAt(grid, r, 0)) != "Name" || named.empty()) {
            continue;
        }
        // Here the walk goes down from the "Name" row, at most 12 rows, and ends at the "Mode" or
        // "Name" row that belongs to another section.
        for (int s = r + 1; s < static_cast<int>(grid.size()) && s <= r + 12; ++s) {
            const std::string_view first = text::trimView(cellAt(grid, s, 0));
            if (first == "Mode" || first == "Name") {
                break;
            }
            if (text::startsWith(first, "Measurement wavelength")) {
                if (const auto nm = parseNumberText(text::trimView(cellAt(grid, s, 4)));
                    nm && *nm >= 200 && *nm <= 1000) {
                    // emplace keeps the first entry, so of two sections with the same name the
                    // upper one's wavelength counts.
                    wavelengthOfName.emplace(std::string(named), *nm);
                }
                break;
            }
        }
    }
    if (wavelengthOfName.empty()) {
        return;
    }
    // Runs after the renaming above, so names given there are matched too. The match is exact
    // apart from outer blanks: "od600" does not find "OD600".
    for (DetectedBlock& block : blocks) {
        if (!block.label || block.wavelengthNm) {
            continue;
        }
        if (auto it = wavelengthOfName.find(std::string(text::trimView(*block.label))); it != wavelengthOfName.end()) {
            block.wavelengthNm = it->second;
        }
    }
}

} // namespace kestrine
