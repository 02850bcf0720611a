/*
 * Turns tables with well labels across one row and a number or time just left of them into one
 * block per line below. Each label run is walked downwards from its header row, and the lines are
 * gathered first, because fewer than two of them make no series. Only then is a block built for
 * each line, with its lead stored as seconds for a kinetic table or as the wavelength for a
 * spectrum.
 */
#include "import/detect/BlockBuilder.h"
#include "import/detect/Detectors.h"
#include "import/detect/LabelRuns.h"

#include <algorithm>
#include <unordered_map>

namespace kestrine::detect {

std::vector<DetectedBlock> rowSeries(const CellGrid& cells, RowSeriesKind kind)
{
    std::vector<DetectedBlock> blocks;
    // Rows whose lead cell is not blank, per lead column, built on first use:
    // the frame walk skips blank leads without visiting them, so repeated
    // headers above long blank stretches cost nothing.
    std::unordered_map<int, std::vector<int>> nonBlankRows;
    auto nonBlankIn = [&](int column) -> const std::vector<int>& {
        auto it = nonBlankRows.find(column);
        if (it == nonBlankRows.end()) {
            std::vector<int> rows;
            for (int r = 0; r < cells.rows(); ++r) {
                if (!cells.isBlank(r, column)) {
                    rows.push_back(r);
                }
            }
            // The reference handed out stays good while later columns are added, since an
            // unordered_map does not move its elements when it grows.
            it = nonBlankRows.emplace(column, std::move(rows)).first;
        }
        return it->second;
    };
    for (const LabelRunAcross& run : wellLabelRunsAcross(cells)) {
        // Labels starting in column 0 leave no column for the lead.
        if (run.first == 0) {
            continue;
        }
        const int lead = run.first - 1;
        const PlateFormat format = formatOfLabelsAcross(cells, run.row, run.first, run.last);
        const std::vector<std::pair<int, int>> mapped = wellsAcross(cells, run.row, run.first, run.last, format);
        std::vector<std::pair<int, double>> frames;
        const std::vector<int>& leads = nonBlankIn(lead);
        // The rows are in ascending order, so the search lands on the first filled lead below the
        // header: with leads in rows 3, 4 and 9 and labels in row 3, the walk starts at 4.
        for (auto it = std::upper_bound(leads.begin(), leads.end(), run.row);
             it != leads.end() && frames.size() < maxDetectedBlocks; ++it) {
            std::optional<double> leadValue = kind == RowSeriesKind::Kinetic ? cells.seconds(*it, lead)
                                                                             : cells.number(*it, lead);
            if (!leadValue) {
                break; // blank leads were skipped; any other text ends the walk
            }
            frames.emplace_back(*it, *leadValue);
        }
        if (frames.size() < 2) {
            continue;
        }
        const double coverage = clamp01(static_cast<double>(mapped.size()) / wellCount(format));
        for (const auto& [fr, leadValue] : frames) {
            if (blocks.size() >= maxDetectedBlocks) {
                return blocks;
            }
            BlockBuilder builder(cells, format, kind == RowSeriesKind::Kinetic ? "kinetic" : "spectrum");
            for (const auto& [c, well] : mapped) {
                builder.place(well, fr, c);
            }
            DetectedBlock block = builder.build({Anchor::Labels, 1, 1, coverage});
            // The region is the frame's own line from the lead onwards, without the header row
            // that the frames share.
            block.region = {fr, fr, lead, run.last};
            if (kind == RowSeriesKind::Kinetic) {
                block.timeSeconds = leadValue;
            } else {
                block.wavelengthNm = leadValue;
            }
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

} // namespace kestrine::detect
