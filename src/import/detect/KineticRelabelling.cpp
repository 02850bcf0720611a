// Frames the standard rows read as spectra whose lead is a temperature (with
// a time column left of it) or a cycle or reading number are kinetic frames.

#include "import/detect/Rules.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <map>

namespace kestrine::detect {

// Turns spectrum blocks into kinetic frames in place when the heading of their lead column shows
// that the number read as a wavelength is a temperature, a cycle or a reading number. Frames are
// visited from top to bottom through a list of indices, so the blocks keep their order, and those
// sharing a lead column share the header last found for it.
void relabelKineticFrames(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    std::map<int, std::pair<int, int>> lastByLead; // lead column -> (last row scanned, header row)
    std::vector<size_t> order;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].shape == "spectrum") {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return blocks[a].region.r0 < blocks[b].region.r0; });
    for (size_t i : order) {
        DetectedBlock& b = blocks[i];
        const int lead = b.region.c0;
        const int fr = b.region.r0;
        auto& [scanned, header] = lastByLead.try_emplace(lead, -1, -1).first->second;
        // Scans up only to the previous frame's first row. For frames at rows 5 and 6 the second
        // scans nothing and reuses the header; a nearer header further down replaces it.
        for (int r = fr - 1; r > scanned; --r) {
            if (cells.isWellLabel(r, lead + 1)) {
                header = r;
                break;
            }
        }
        scanned = fr;
        if (header < 0) {
            continue;
        }
        const std::string leadHeader(cells.trimmed(header, lead));
        const std::string timeHeader = lead > 0 ? std::string(cells.trimmed(header, lead - 1)) : std::string();
        const std::string lowerLead = text::toLower(leadHeader);
        if (mentionsTemperature(leadHeader) && lead > 0) {
            auto time = timeOfCell(cells, fr, lead - 1, timeHeader);
            // Checked before anything is changed, so a frame without a readable time stays a
            // spectrum.
            if (!time) {
                continue;
            }
            // The temperature sits in the wavelength field, so it must be copied before the reset.
            b.temperatureC = b.wavelengthNm;
            b.wavelengthNm.reset();
            b.timeSeconds = time;
            b.shape = "kinetic";
            b.region.c0 = lead - 1;
            b.notes.push_back("Frames first read as spectra are kinetic frames: the time is read from the \""
                              + timeHeader + "\" column and the temperature from the \"" + leadHeader + "\" column.");
        } else if (text::startsWith(lowerLead, "cycle") || text::startsWith(lowerLead, "reading")) {
            // Saved before the reset for the label: 3 gives "Cycle 3".
            const double cycle = *b.wavelengthNm;
            const bool reading = text::startsWith(lowerLead, "reading");
            b.wavelengthNm.reset();
            removeWavelengthNotes(b);
            b.shape = "kinetic";
            if (!b.label) {
                b.label = (reading ? "Reading " : "Cycle ") + plainNumber(cycle);
            }
            b.notes.push_back(std::string(reading ? "Kinetic table: each reading" : "Amplification table: each cycle")
                              + " under the \"" + leadHeader + "\" column is read as a kinetic frame without a time.");
        }
    }
}

} // namespace kestrine::detect
