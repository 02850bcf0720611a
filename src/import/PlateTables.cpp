#include "import/PlateTables.h"

#include "import/EmbeddedLayout.h"
#include "import/InstrumentResults.h"
#include "util/Error.h"

#include <algorithm>

namespace kestrine {

namespace {

/// The whole table a block was read from: a long list's block covers its
/// label and value columns only, while the readers need every heading, and
/// the group title a few lines above.
Region tableOf(const RawGrid& grid, const DetectedBlock& block)
{
    if (block.shape != "long") {
        return block.region;
    }
    Region table = block.region;
    table.r0 = std::max(0, table.r0 - 3);
    size_t widest = 1;
    for (int r = table.r0; r <= table.r1 && static_cast<size_t>(r) < grid.size(); ++r) {
        widest = std::max(widest, grid[static_cast<size_t>(r)].size());
    }
    table.c0 = 0;
    table.c1 = static_cast<int>(widest) - 1;
    return table;
}

} // namespace

std::vector<ImportIssue> readPlateTables(const RawGrid& grid, const std::vector<DetectedBlock>& blocks,
                                         std::vector<ProposedPlate>& plates)
{
    std::vector<ImportIssue> issues;
    for (ProposedPlate& plate : plates) {
        const std::optional<std::string> plateName = plate.name.empty() ? std::nullopt
                                                                        : std::optional<std::string>(plate.name);
        std::vector<Region> seen;
        std::vector<Layout> layouts;
        std::optional<InstrumentResults> results;
        std::optional<std::string> problem;
        PlateFormat format = 96;
        for (int index : plate.blocks) {
            const DetectedBlock& block = blocks[static_cast<size_t>(index)];
            if (becomesRead(block)) {
                format = block.format;
            }
        }
        for (int index : plate.blocks) {
            const DetectedBlock& block = blocks[static_cast<size_t>(index)];
            if (becomesRead(block) || block.format != format) {
                continue;
            }
            const Region table = tableOf(grid, block);
            if (std::find(seen.begin(), seen.end(), table) != seen.end()) {
                continue;
            }
            seen.push_back(table);
            try {
                if (auto layout = embeddedLayoutFromTable(grid, table, format, plateName)) {
                    layouts.push_back(std::move(*layout));
                }
            } catch (const Error& e) {
                problem = problem.value_or(e.what());
            }
            try {
                if (auto found = instrumentResultsFromTable(grid, table, format, plateName)) {
                    results = results ? combineInstrumentResults(*results, *found) : std::move(*found);
                }
            } catch (const Error&) {
                // Results that cannot be read are only not kept.
            }
        }
        if (!problem && !layouts.empty()) {
            try {
                plate.layout = combineEmbeddedLayouts(layouts, format);
            } catch (const Error& e) {
                problem = e.what();
            }
        }
        if (problem) {
            plate.layout.reset();
            const std::string where = plate.name.empty() ? std::string() : " of " + plate.name;
            issues.push_back({"embedded-layout",
                              "The layout written in the export" + where + " was not applied: " + *problem,
                              "Lay out the plate in the Layout view, or import a layout file.", "warning"});
        }
        plate.instrumentResults = std::move(results);
    }
    return issues;
}

} // namespace kestrine
