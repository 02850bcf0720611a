// Revvity Kaleido writes each measurement's plate under "Results for <name>"
// ("Results for ABS mono 1") and describes the measurement further down, in
// the "Measurements:" part: a "Tech" line naming it, then its settings, among
// them "Excitation wavelength [nm]". The plate is named by its measurement and
// takes that wavelength.

#include "import/detect/Rules.h"
#include "util/NumberText.h"
#include "util/Text.h"

namespace kestrine::detect {

namespace {

constexpr std::string_view resultsFor = "Results for";

// The last filled cell of a line.
std::string_view lastFilled(const CellGrid& cells, int r)
{
    std::string_view last;
    for (int c = 0; c < cells.width(); ++c) {
        if (const std::string_view t = cells.trimmed(r, c); !t.empty()) {
            last = t;
        }
    }
    return last;
}

// The wavelength the "Measurements:" part gives the measurement of that name.
std::optional<double> measurementWavelength(const CellGrid& cells, std::string_view name)
{
    for (int r = 0; r < cells.rows(); ++r) {
        if (cells.trimmed(r, 0) != "Tech" || lastFilled(cells, r) != name) {
            continue;
        }
        for (int k = r + 1; k < cells.rows() && k <= r + 12; ++k) {
            const std::string_view key = cells.trimmed(k, 0);
            if (key.empty() || key == "Tech") {
                break;
            }
            if (text::startsWith(text::toLower(key), "excitation wavelength")) {
                const auto nm = parseNumberText(lastFilled(cells, k));
                return nm && *nm >= 200 && *nm <= 1000 ? nm : std::nullopt;
            }
        }
    }
    return std::nullopt;
}

} // namespace

void nameKaleidoResults(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    for (DetectedBlock& b : blocks) {
        if (b.label || b.shape != "matrix") {
            continue;
        }
        for (int r = b.region.r0 - 1; r >= 0 && r >= b.region.r0 - 4; --r) {
            const std::string_view title = cells.trimmed(r, 0);
            // Kaleido writes the spaces as no-break spaces.
            const size_t space = text::startsWith(title, resultsFor) ? text::spaceLengthAt(title, resultsFor.size())
                                                                     : 0;
            if (space == 0 || resultsFor.size() + space >= title.size()) {
                continue;
            }
            std::string name(text::trimView(title.substr(resultsFor.size() + space)));
            for (size_t at = name.find("\u00A0"); at != std::string::npos; at = name.find("\u00A0", at)) {
                name.replace(at, 2, " ");
            }
            b.label = name;
            b.notes.push_back("Named by the line \"" + std::string(title) + "\" above it.");
            if (!b.wavelengthNm) {
                if ((b.wavelengthNm = measurementWavelength(cells, name))) {
                    b.notes.push_back("Wavelength " + plainNumber(*b.wavelengthNm)
                                      + " nm from the settings of the measurement \"" + name + "\".");
                }
            }
            break;
        }
    }
}

} // namespace kestrine::detect
