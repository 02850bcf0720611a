// Kinetic tables with a time column and a temperature column before the well
// labels ("Time", "T° 450", A1, A2, ...): one kinetic frame per line, also
// where the temperature cells are blank.

#include "import/detect/Rules.h"
#include "import/CellValue.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

namespace {

// Gen5 names the read after the degree sign ("T° 450", "T° LUM_1:Lum").
std::string_view readNameOf(std::string_view leadHeader)
{
    const bool degreePrefix = leadHeader.size() >= 2 && (leadHeader[0] == 'T' || leadHeader[0] == 't') &&
                              static_cast<unsigned char>(leadHeader[1]) >= 0x80;
    const size_t space = leadHeader.find(' ');
    return degreePrefix && space != std::string_view::npos ? text::trimView(leadHeader.substr(space))
                                                           : std::string_view();
}

} // namespace

void extendTimeTemperatureTables(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                                 std::vector<DetectedBlock>& blocks)
{
    const int rows = cells.rows();
    for (const LabelRunAcross& run : runs) {
        const int r = run.row;
        const int lead = run.first - 1;
        if (lead < 1) {
            continue;
        }
        const std::string leadHeader(cells.trimmed(r, lead));
        const std::string timeHeader(cells.trimmed(r, lead - 1));
        if (!mentionsTemperature(leadHeader) || !text::startsWith(text::toLower(timeHeader), "time")) {
            continue;
        }
        // The first frame's time may be left blank for zero (Gen5
        // workbooks show 0:00:00 as an empty cell).
        const bool blankStart = r + 2 < rows && cells.isBlank(r + 1, lead - 1) && cells.number(r + 1, lead) &&
                                timeOfCell(cells, r + 2, lead - 1, timeHeader);
        auto frameTime = [&](int fr) -> std::optional<double> {
            if (blankStart && fr == r + 1) {
                return 0.0;
            }
            return timeOfCell(cells, fr, lead - 1, timeHeader);
        };
        std::vector<int> frames;
        for (int fr = r + 1; fr < rows && frameTime(fr); ++fr) {
            frames.push_back(fr);
        }
        if (frames.size() < 2) {
            continue;
        }
        const Region table{r + 1, frames.back(), lead - 1, run.last};
        // The standard rows may have read these lines as spectra with the
        // temperature as the wavelength; anything else keeps its place.
        bool clash = false;
        for (const auto& b : blocks) {
            clash = clash || (regionsOverlap(b.region, table) && b.shape != "spectrum" && b.shape != "kinetic");
        }
        if (clash) {
            continue;
        }
        // Spectrum frames of the same header further down (the standard
        // walk skips blank leads) belong to this table too.
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](const DetectedBlock& b) {
                                        return regionsOverlap(b.region, table) ||
                                               (b.shape == "spectrum" && b.region.c0 == lead &&
                                                b.region.c1 == run.last && b.region.r0 > r);
                                    }),
                     blocks.end());
        const PlateFormat format = formatOfLabelsAcross(cells, r, run.first, run.last);
        const auto mapped = wellsAcross(cells, r, run.first, run.last, format);
        // The label and wavelength above the table hold for every frame;
        // they are looked for once.
        std::vector<DetectedBlock> above(1);
        above.front().region = {r + 1, r + 1, lead - 1, run.last};
        findLabelAbove(above.front(), cells.grid());
        extendWavelengths(cells, above);
        const std::string_view readName = readNameOf(leadHeader);
        for (int fr : frames) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            if (lineBlankAcross(cells, fr, run.first, run.last)) {
                continue; // a time the reader padded the table with, without readings
            }
            BlockBuilder builder(cells, format, "kinetic");
            builder.acceptReaderWords().note(std::string(timeTemperatureNotePrefix) + timeHeader +
                                             "\" column and the temperature from the \"" + leadHeader +
                                             "\" column beside it.");
            for (const auto& [c, well] : mapped) {
                builder.place(well, fr, c);
            }
            DetectedBlock block =
                builder.build({Anchor::Labels, 1, 1, clamp01(static_cast<double>(mapped.size()) / wellCount(format))});
            block.region = {fr, fr, lead - 1, run.last};
            block.timeSeconds = frameTime(fr);
            block.temperatureC = cells.reading(fr, lead, builder.decimalComma()).value;
            block.label = above.front().label;
            block.wavelengthNm = above.front().wavelengthNm;
            block.notes.insert(block.notes.end(), above.front().notes.begin(), above.front().notes.end());
            if (!block.label && !readName.empty()) {
                block.label = std::string(readName);
            }
            if (!block.wavelengthNm && readName.size() == 3) {
                if (auto nm = parseNumberText(readName); nm && *nm >= 200 && *nm <= 1000) {
                    block.wavelengthNm = nm;
                    block.notes.push_back("Wavelength read from the column header \"" + leadHeader + "\".");
                }
            }
            blocks.push_back(std::move(block));
        }
    }
}

} // namespace kestrine::detect
