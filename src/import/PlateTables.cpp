#include "import/PlateTables.h"

#include "import/EmbeddedLayout.h"
#include "import/InstrumentResults.h"
#include "util/Error.h"
#include "util/Text.h"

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

/// SoftMax Pro's group sections, from their "Group:" line to their "~End":
/// a group of a few wells (two control wells) makes no block of its own, yet
/// its table names their samples.
std::vector<Region> softMaxGroupSections(const RawGrid& grid)
{
    std::vector<Region> sections;
    const int rows = static_cast<int>(grid.size());
    for (int r = 0; r < rows; ++r) {
        if (grid[static_cast<size_t>(r)].empty()
            || !text::startsWith(text::trimView(grid[static_cast<size_t>(r)][0]), "Group:")) {
            continue;
        }
        int end = r + 1;
        while (end < rows && !text::startsWith(text::trimView(cellAt(grid, end, 0)), "~End")
               && !text::startsWith(text::trimView(cellAt(grid, end, 0)), "Group:")) {
            ++end;
        }
        sections.push_back({r, std::min(end, rows - 1), 0, static_cast<int>(widestRow(grid)) - 1});
        r = end - 1;
    }
    return sections;
}

/// The name a "Group:" line gives its group: "Group: Control",
/// "Group:<tab>Unknowns<tab>1".
std::string groupNameAt(const RawGrid& grid, int row)
{
    const std::string_view first = text::trimView(cellAt(grid, row, 0));
    const std::string_view rest = text::trimView(first.substr(std::min<size_t>(first.size(), 6)));
    return std::string(rest.empty() ? text::trimView(cellAt(grid, row, 1)) : rest);
}

/// A small group's samples are its own: its "01" is not the "01" of the
/// samples group, so each sample is named with its group ("Control 01").
void qualifySamples(Layout& layout, const std::string& group)
{
    if (group.empty()) {
        return;
    }
    for (auto& [well, spec] : layout.assignments) {
        if (spec.sampleId) {
            spec.sampleId = group + " " + *spec.sampleId;
        }
    }
}

} // namespace

std::vector<ImportIssue> readPlateTables(const RawGrid& grid, const std::vector<DetectedBlock>& blocks,
                                         std::vector<ProposedPlate>& plates)
{
    std::vector<ImportIssue> issues;
    const std::vector<Region> groups = softMaxGroupSections(grid);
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
        std::vector<Region> tables;
        size_t blockTables = 0;
        for (int index : plate.blocks) {
            const DetectedBlock& block = blocks[static_cast<size_t>(index)];
            if (!becomesRead(block) && block.format == format) {
                tables.push_back(tableOf(grid, block));
            }
        }
        blockTables = tables.size();
        const bool anyRead = std::any_of(plate.blocks.begin(), plate.blocks.end(),
                                         [&](int index) { return becomesRead(blocks[static_cast<size_t>(index)]); });
        for (const Region& group : groups) {
            // Read already when a block's table holds the group's heading row.
            const bool read = std::any_of(tables.begin(), tables.end(), [&](const Region& table) {
                return table.r0 <= group.r0 + 1 && group.r0 + 1 <= table.r1;
            });
            if (anyRead && !read) {
                tables.push_back(group);
            }
        }
        for (size_t t = 0; t < tables.size(); ++t) {
            const Region& table = tables[t];
            if (std::find(seen.begin(), seen.end(), table) != seen.end()) {
                continue;
            }
            seen.push_back(table);
            try {
                if (auto layout = embeddedLayoutFromTable(grid, table, format, plateName)) {
                    if (t >= blockTables) {
                        qualifySamples(*layout, groupNameAt(grid, table.r0));
                    }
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
