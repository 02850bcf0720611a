/*
 * Turns the plate layout that a reader export carries beside its readings into a Layout, which
 * maps well indexes to their WellSpec. The dispatcher embeddedLayoutFromTable asks
 * embeddedLayoutKind which of four table shapes a region holds and hands it to the matching
 * reader. The readers find their headings or frame, walk the rows or columns, and refuse wells
 * that are off the plate or described in conflict, by raising an Error with a message for the
 * user. A recognised table that assigns no well raises NothingAssigned, which the dispatcher turns
 * into "no layout" but a direct caller of a reader sees as an Error. combineEmbeddedLayouts merges
 * the layouts of several tables for one plate, and nothing is kept between calls.
 */
#include "import/EmbeddedLayout.h"

#include "import/ExportTables.h"
#include "model/Units.h"
#include "util/Error.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace et = exporttable;

namespace {

// A table of the right kind that assigns no well: a refusal from the readers,
// "no layout here" from the dispatcher.
struct NothingAssigned : Error {
    using Error::Error;
};

// The label is cut to 8 bytes so that a long cell cannot swamp the message.
std::string offPlate(std::string_view label, PlateFormat format)
{
    return "The layout table names well " + std::string(label.substr(0, 8)) + ", which is not on a "
           + std::to_string(format) + "-well plate.";
}

// Wraps at most the first 40 bytes of a cell in curly quotes, for use in messages.
std::string quoteText(std::string_view s)
{
    return "\u201c" + std::string(s.substr(0, 40)) + "\u201d";
}

// Puts a well's assignment, refusing a second, different one for the same well.
void assign(Layout& layout, int well, WellSpec spec, PlateFormat format)
{
    // try_emplace leaves an existing entry untouched, so the first assignment stays and can be
    // compared with the new one. A repeat with equal contents passes silently.
    auto [it, inserted] = layout.assignments.try_emplace(well, spec);
    if (!inserted && !(it->second == spec)) {
        fail(et::wellName(well, format) + " is listed twice in the layout table, with different contents.");
    }
}

// A concentration cell: none when blank, a number, or a refusal naming the well.
std::optional<double> concentrationCell(std::string_view text, int well, PlateFormat format, const char* what)
{
    if (text.empty()) {
        return std::nullopt;
    }
    // The finite test matters for text that converts to NaN or infinity, which would otherwise
    // enter the layout as a concentration. Zero and negative numbers pass here.
    auto value = et::number(text);
    if (!value || !std::isfinite(*value)) {
        fail("The layout table gives " + quoteText(text) + " as the " + what + " of well " + indexToLabel(well, format)
             + ", which is not a number.");
    }
    return value;
}

// ---- Gen5 ------------------------------------------------------------------

enum class Gen5Row { Ids, ConcDil, Other };

// Decides what a matrix row holds from the label at its right end, and from its row letter when
// that label is blank. The exact "Well ID" names are tested first, then any label containing
// "Conc" or "Dil". A row labelled "450" is Other, and the caller passes over it.
Gen5Row gen5RowKind(std::string_view label, bool hasLetter)
{
    if (text::equalsIgnoreCase(label, "Well ID") || text::equalsIgnoreCase(label, "Well IDs")) {
        return Gen5Row::Ids;
    }
    if (text::containsIgnoreCase(label, "Conc") || text::containsIgnoreCase(label, "Dil")) {
        return Gen5Row::ConcDil;
    }
    if (label.empty()) {
        // Without labels, the first line of a plate row carries the letter and its Conc/Dil line
        // does not: "A, STD1, STD2" reads as ids and the letterless line below it as values.
        return hasLetter ? Gen5Row::Ids : Gen5Row::ConcDil;
    }
    return Gen5Row::Other;
}

// The assignment a Gen5 well id stands for, before its Conc/Dil value.
std::optional<WellSpec> gen5Spec(std::string_view id)
{
    if (id.empty()) {
        return std::nullopt;
    }
    // The upper-case copy serves only the prefix tests, so "std1" is a standard whose sampleId
    // keeps the spelling "std1".
    const std::string upper = text::toUpper(id);
    WellSpec spec;
    if (text::startsWith(upper, "STD")) {
        spec.role = "standard";
        spec.sampleId = std::string(id);
    } else if (text::startsWith(upper, "BLK")) {
        // A blank gets no sampleId, so BLK and BLK2 give equal specs.
        spec.role = "blank";
    } else if (text::startsWith(upper, "CTL")) {
        spec.role = "positiveControl";
        spec.sampleId = std::string(id);
    } else {
        // SPLn, SPLn:k and any other name the user gave a sample.
        spec.role = "unknown";
        spec.sampleId = std::string(id);
    }
    return spec;
}

// The Conc/Dil value of a well: a standard's or control's concentration, an
// unknown's fraction of neat strength (0.5 → dilution factor 2).
void applyConcDil(WellSpec& spec, std::string_view valueText, int well, PlateFormat format)
{
    if (spec.role == "unknown") {
        if (auto fraction = concentrationCell(valueText, well, format, "dilution")) {
            if (*fraction <= 0) {
                fail("The layout table gives " + quoteText(valueText) + " as the dilution of well "
                     + indexToLabel(well, format) + ", which is not a fraction above 0.");
            }
            // The table gives the strength left after dilution and the layout stores the factor,
            // hence the reciprocal: 0.25 becomes 4. The check above keeps zero out of this
            // division.
            spec.dilutionFactor = 1.0 / *fraction;
        }
    } else if (spec.role != "blank") {
        // An empty cell sets the concentration to none. For a blank neither branch runs, so its
        // cell is not even parsed and text there cannot fail the import.
        spec.concentration = concentrationCell(valueText, well, format, "concentration");
    }
}

// Gen5's results as a list, one line per well under "Well ID", "Well" and
// "Conc/Dil" headings; the id stands on the first well of its replicates
// only, the lines after it belonging to the same id.
std::optional<Layout> gen5ListLayout(const RawGrid& grid, const Region& region, PlateFormat format)
{
    size_t width = 0;
    for (int r = region.r0; r <= region.r1; ++r) {
        width = std::max(width, grid[static_cast<size_t>(r)].size());
    }
    // The search covers the full width of the region's rows, from column 0 to the end of the
    // longest one, because the list's id or well column may lie outside the columns of the region
    // passed in.
    const Region wide{region.r0, region.r1, 0, static_cast<int>(width) - 1};
    auto headings = et::findHeadings(grid, wide, {{"Well ID"}, {"Well"}, {"Conc/Dil"}});
    if (!headings) {
        // None here means "not a list", and the caller goes on to read the region as a matrix. An
        // empty Layout, by contrast, means a list without any ids.
        return std::nullopt;
    }
    const int idCol = *headings->find({"Well ID"});
    const int wellCol = *headings->find({"Well"});
    const int concCol = *headings->find({"Conc/Dil"});
    Layout layout;
    std::string id;
    for (int r = headings->row + 1; r <= region.r1; ++r) {
        const std::string_view wellText = et::cell(grid, r, wellCol);
        const auto well = et::wellIndex(wellText, format);
        if (!well) {
            if (et::looksLikeWellLabel(wellText)) {
                fail(offPlate(wellText, format));
            }
            // The first line whose well cell is no well label ends the list; a label that looks
            // like a well but does not fit the plate is an error instead.
            break;
        }
        // Only the id carries down, while Conc/Dil is read from each line itself. With "STD1, A1,
        // 100" followed by a line with a blank id, "A2" and "100", both wells become STD1 at 100.
        if (std::string_view named = et::cell(grid, r, idCol); !named.empty()) {
            id = std::string(named);
        }
        // The id is still empty on lines before the first named one, and those wells stay
        // unassigned.
        auto spec = gen5Spec(id);
        if (!spec) {
            continue;
        }
        applyConcDil(*spec, et::cell(grid, r, concCol), *well, format);
        assign(layout, *well, std::move(*spec), format);
    }
    return layout;
}

} // namespace

Layout gen5LayoutFromTable(const RawGrid& grid, const Region& regionIn, PlateFormat format)
{
    // Clipping comes first because the code below indexes grid rows directly by the region's
    // bounds.
    const Region region = et::clip(grid, regionIn);
    if (region.r0 > region.r1 || region.c0 > region.c1) {
        fail("The layout table is empty.");
    }
    // The list form is tried before the matrix, since its headings identify it outright while the
    // matrix is recognised by position alone.
    if (std::optional<Layout> list = gen5ListLayout(grid, region, format)) {
        if (list->assignments.empty()) {
            throw NothingAssigned("The layout table holds no well ids.");
        }
        return *list;
    }
    const PlateDimensions dims = plateDimensions(format);
    // The matrix's columns: after the column numbers when there are any,
    // else right of the row letters.
    const et::MatrixFrame frame = et::matrixFrame(grid, region, format);
    const int firstCol = frame.firstCol;
    const int startRow = frame.startRow;
    const int cols = frame.cols;
    // A matrix narrower than the plate is accepted and fills the columns from the left; a wider
    // one has cells that no well can stand for.
    if (cols > dims.cols) {
        fail("The layout table has " + std::to_string(cols) + " columns, more than the plate's "
             + std::to_string(dims.cols) + ".");
    }
    // The row letters stand just left of the matrix and the row labels just right of it. With
    // firstCol 1 and 12 columns, letters are read from column 0 and labels from column 13.
    const int letterCol = firstCol - 1;
    const int labelCol = firstCol + cols;

    Layout layout;
    std::vector<int> seenRows;
    int currentRow = -1;
    bool started = false;
    for (int r = startRow; r <= region.r1; ++r) {
        // Blank rows before the first row of ids are skipped, and the first one after it ends the
        // matrix.
        if (et::rowIsBlank(grid, r, letterCol, labelCol)) {
            if (started) {
                break;
            }
            continue;
        }
        const std::string_view letterText = et::cell(grid, r, letterCol);
        const auto letter = et::rowLetterIndex(letterText, format);
        if (!letterText.empty() && !letter) {
            if (started) {
                break; // the next section's title
            }
            continue;
        }
        const Gen5Row kind = gen5RowKind(et::cell(grid, r, labelCol), letter.has_value());
        if (kind == Gen5Row::Ids) {
            if (!letter) {
                continue;
            }
            // A repeated letter is refused even if its ids agree, as a second block of rows may
            // belong to another plate or section.
            if (std::find(seenRows.begin(), seenRows.end(), *letter) != seenRows.end()) {
                fail("Row " + rowLetters(*letter) + " is listed twice in the layout table.");
            }
            // currentRow ties the following Conc/Dil row, which may have no letter of its own, to
            // these ids. Rows of kind Other in between leave it unchanged.
            seenRows.push_back(*letter);
            currentRow = *letter;
            started = true;
            for (int c = 0; c < cols; ++c) {
                if (auto spec = gen5Spec(et::cell(grid, r, firstCol + c))) {
                    assign(layout, rowColToIndex(currentRow, c, format), *spec, format);
                }
            }
        } else if (kind == Gen5Row::ConcDil && currentRow >= 0) {
            for (int c = 0; c < cols; ++c) {
                const int well = rowColToIndex(currentRow, c, format);
                const std::string_view valueText = et::cell(grid, r, firstCol + c);
                // The ids must already be in the layout, because a well's role decides whether its
                // value is a concentration or a dilution. A value under a well without an id is
                // refused, while an empty cell there is normal.
                auto found = layout.assignments.find(well);
                if (found == layout.assignments.end()) {
                    if (!valueText.empty()) {
                        fail("The layout table gives " + quoteText(valueText) + " for well "
                             + indexToLabel(well, format) + ", which has no well id.");
                    }
                    continue;
                }
                applyConcDil(found->second, valueText, well, format);
            }
            // Until the next row of ids sets currentRow again, further Conc/Dil rows are passed
            // over and cannot overwrite these values.
            currentRow = -1; // one Conc/Dil row per row of ids
        }
    }
    if (layout.assignments.empty()) {
        throw NothingAssigned("The layout table holds no well ids.");
    }
    // Standards of one name share one concentration; a second value for the
    // same name contradicts the first.
    std::map<std::string, std::pair<int, std::optional<double>>> standardConc;
    for (const auto& [well, spec] : layout.assignments) {
        if (spec.role != "standard" || !spec.sampleId) {
            continue;
        }
        auto [it, inserted] = standardConc.try_emplace(*spec.sampleId, well, spec.concentration);
        // The optionals are compared whole, so a missing concentration also counts as different:
        // STD1 with 100 in one well and an empty cell in another is refused, as is 100 against 50.
        if (!inserted && it->second.second != spec.concentration) {
            fail("Standard " + *spec.sampleId + " has two concentrations in the layout table (wells "
                 + indexToLabel(it->second.first, format) + " and " + indexToLabel(well, format) + ").");
        }
    }
    return layout;
}

// ---- SoftMax Pro ---------------------------------------------------------

namespace {

// "Group: Standards" at or just above the headings.
std::string softMaxGroupName(const RawGrid& grid, const Region& region, int headingRow)
{
    // Looks from the heading row up to three rows above it, which may be above the region, and
    // only in the region's first three columns. The nearest title wins, and an empty result means
    // no group name was found.
    for (int r = headingRow; r >= std::max(0, headingRow - 3); --r) {
        for (int c = region.c0; c <= std::min(region.c1, region.c0 + 2); ++c) {
            std::string_view t = et::cell(grid, r, c);
            if (text::startsWith(text::toLower(t), "group:")) {
                // "Group: Standards", or "Group:" with the name in the next cell.
                const std::string name = text::trim(t.substr(6));
                return name.empty() ? std::string(et::cell(grid, r, c + 1)) : name;
            }
        }
    }
    return {};
}

// Returns what follows the column name in a heading, without one enclosing pair of parentheses:
// "Concentration (ng/mL)" gives "ng/mL", and a bare "Concentration" gives none. The min keeps
// substr within the heading when the name is longer.
std::optional<std::string> unitAfter(std::string_view heading, std::string_view name)
{
    std::string rest = text::trim(heading.substr(std::min(heading.size(), name.size())));
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') {
        rest = text::trim(rest.substr(1, rest.size() - 2));
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    return rest;
}

} // namespace

Layout softMaxGroupLayoutFromTable(const RawGrid& grid, const Region& regionIn, PlateFormat format,
                                   const std::optional<std::string>& plateName)
{
    const Region region = et::clip(grid, regionIn);
    auto headings = et::findHeadings(grid, region, {{"Sample", "Sample Name", "Samples"}, {"Wells", "Well"}});
    if (!headings) {
        fail("The group table has no Sample and Wells columns.");
    }
    // The search needs the heading row, so it can only follow findHeadings. The name decides the
    // role below and appears in messages.
    const std::string group = softMaxGroupName(grid, region, headings->row);
    const int sampleCol = *headings->find({"Sample", "Sample Name", "Samples"});
    const int wellsCol = *headings->find({"Wells", "Well"});
    const auto standardCol = headings->find({"Standard Value", "Std Value", "Standard Conc", "Concentration"}, true);
    const auto dilutionCol = headings->find({"Dilution Factor", "DilutionFactor", "Dilution", "Dil Factor"});
    const auto plateCol = headings->find({"WellPlateName", "Plate Name", "Plate"});
    std::optional<std::string> unit;
    // The heading can carry the unit after the column name, so the loop finds which name it starts
    // with and passes the remainder to unitAfter.
    if (standardCol) {
        const std::string_view heading = headings->text(*standardCol);
        for (std::string_view name : {"Standard Value", "Std Value", "Standard Conc", "Concentration"}) {
            if (heading.size() >= name.size() && text::equalsIgnoreCase(heading.substr(0, name.size()), name)) {
                unit = unitAfter(heading, name);
                break;
            }
        }
        // Text after the name that is no known unit is dropped rather than refused, and the
        // standards are then stored without a unit.
        if (unit && !isKnownUnit(*unit)) {
            unit.reset();
        }
    }
    const std::string lowerGroup = text::toLower(group);
    std::string role = "unknown";
    // A standard-value column outranks the group's name. Without one, the name's beginning
    // decides, so "Blanks" gives blank and "Controls" positiveControl, and any other name leaves
    // the wells unknown.
    if (standardCol) {
        role = "standard";
    } else if (text::startsWith(lowerGroup, "blank")) {
        role = "blank";
    } else if (text::startsWith(lowerGroup, "control") || text::startsWith(lowerGroup, "ctrl")) {
        role = "positiveControl";
    }

    Layout layout;
    std::optional<std::string> plate = plateName;
    std::string sample;
    std::optional<double> standard;
    std::optional<double> dilution;
    for (int r = headings->row + 1; r <= region.r1; ++r) {
        const std::string_view first = et::cell(grid, r, region.c0);
        // The table ends at a blank row, the end marker, the summary columns or the title of the
        // next group, so wells of a following group are not given this group's role.
        if (et::rowIsBlank(grid, r, region.c0, region.c1) || text::startsWith(first, "~End")
            || text::equalsIgnoreCase(first, "Group Column") || text::startsWith(text::toLower(first), "group")) {
            break;
        }
        const std::string_view wellText = et::cell(grid, r, wellsCol);
        // This test comes before the sample is updated, so a row without a well cannot change the
        // name or values carried to later rows.
        if (wellText.empty()) {
            continue;
        }
        // Blank cells carry the value of the row above, as SoftMax Pro writes
        // a sample's replicates.
        if (std::string_view s = et::cell(grid, r, sampleCol); !s.empty()) {
            sample = std::string(s);
            // A newly written name drops the carried values, or a sample whose own cells are blank
            // would take the concentration or dilution of the sample before it.
            standard.reset();
            dilution.reset();
        }
        auto well = et::wellIndex(wellText, format);
        if (!well) {
            if (et::looksLikeWellLabel(wellText)) {
                fail(offPlate(wellText, format));
            }
            continue; // a summary row ("Average") among the wells
        }
        if (standardCol) {
            if (auto v = concentrationCell(et::cell(grid, r, *standardCol), *well, format, "concentration")) {
                standard = v;
            }
        }
        if (dilutionCol) {
            if (auto v = concentrationCell(et::cell(grid, r, *dilutionCol), *well, format, "dilution")) {
                dilution = v;
            }
        }
        // Rows of other plates are skipped only after their values have been carried, so a
        // replicate on this plate with blank cells still gets its sample's name, standard value
        // and dilution from a row above that belongs to another plate.
        if (plateCol && et::rowOfAnotherPlate(grid, r, *plateCol, plate)) {
            continue;
        }
        WellSpec spec;
        spec.role = role;
        if (role != "blank" && !sample.empty()) {
            spec.sampleId = sample;
        }
        if (role == "standard") {
            spec.concentration = standard;
            spec.unit = unit;
        } else if (role == "unknown") {
            // The dilution column already holds a factor, so unlike Gen5's fraction it is stored
            // as it stands.
            spec.dilutionFactor = dilution;
        }
        // Stricter than assign: within one group a well may appear once only, even with equal
        // contents.
        if (layout.assignments.count(*well)) {
            fail(et::wellName(*well, format) + " is listed twice in the group table " + quoteText(group) + ".");
        }
        layout.assignments[*well] = std::move(spec);
    }
    if (layout.assignments.empty()) {
        throw NothingAssigned("The group table " + quoteText(group) + " lists no wells"
                              + (plateName ? " of " + *plateName : "") + ".");
    }
    return layout;
}

// ---- qPCR ------------------------------------------------------------------

namespace {

// Maps a task or content cell to a role, ignoring case. None means the text names no role known
// here, and the caller then leaves the well unassigned.
std::optional<std::string> qpcrRole(std::string_view task)
{
    // Design and Analysis writes its tasks with underscores: "POSITIVE_CONTROL".
    std::string t = text::toLower(task);
    std::replace(t.begin(), t.end(), '_', ' ');
    // The prefix must be followed by a dash or a space, so "Std-1" is a standard but a longer word
    // that merely begins with "std" is not. The unknowns follow the same rule.
    if (t == "standard" || t == "std" || text::startsWith(t, "std-") || text::startsWith(t, "std ")) {
        return "standard";
    }
    if (t == "unknown" || t == "unkn" || text::startsWith(t, "unkn-") || text::startsWith(t, "unkn ")) {
        return "unknown";
    }
    if (t == "ntc" || t == "nrt" || text::startsWith(t, "ntc") || t == "neg ctrl" || t == "negative control"
        || text::startsWith(t, "neg ctrl")) {
        return "negativeControl";
    }
    if (t == "pos ctrl" || t == "positive control" || text::startsWith(t, "pos ctrl")) {
        return "positiveControl";
    }
    return std::nullopt;
}

} // namespace

// Reads a table with one well per row and a task column. A well may stand on several rows, as when
// several targets are measured in it, provided that the rows give equal specs.
Layout qpcrLayoutFromTable(const RawGrid& grid, const Region& regionIn, PlateFormat format)
{
    const Region region = et::clip(grid, regionIn);
    auto headings = et::findHeadings(grid, region, {{"Well Position", "Well"}, {"Task", "Content"}});
    if (!headings) {
        fail("The sample table has no well and task columns.");
    }
    int wellCol = headings->find({"Well Position"}).value_or(*headings->find({"Well"}));
    const int taskCol = *headings->find({"Task", "Content"});
    const auto sampleCol = headings->find({"Sample Name", "Sample"});
    const auto quantityCol = headings->find({"Quantity", "Starting Quantity (SQ)"});
    Layout layout;
    bool started = false;
    for (int r = headings->row + 1; r <= region.r1; ++r) {
        const std::string_view wellText = et::cell(grid, r, wellCol);
        // A row that lacks a well but has other text is skipped; only a wholly blank row after the
        // first well ends the table.
        if (wellText.empty()) {
            if (started && et::rowIsBlank(grid, r, region.c0, region.c1)) {
                break;
            }
            continue;
        }
        auto well = et::wellIndex(wellText, format);
        if (!well) {
            if (et::looksLikeWellLabel(wellText)) {
                fail(offPlate(wellText, format));
            }
            // Text that is no well, such as a footer, ends the table once wells have been read.
            // Before that it is skipped, which allows extra lines between the headings and the
            // data.
            if (started) {
                break;
            }
            continue;
        }
        // Set before the task is looked at, so a first well with an unrecognised task still counts
        // as the start of the data.
        started = true;
        auto role = qpcrRole(et::cell(grid, r, taskCol));
        if (!role) {
            continue;
        }
        WellSpec spec;
        spec.role = *role;
        if (sampleCol) {
            if (std::string_view s = et::cell(grid, r, *sampleCol); !s.empty()) {
                spec.sampleId = std::string(s);
            }
        }
        if (*role == "standard" && quantityCol) {
            const std::string_view q = et::cell(grid, r, *quantityCol);
            // "NaN" stands for no quantity and leaves the concentration unset; concentrationCell
            // would refuse it and fail the whole import.
            if (!text::equalsIgnoreCase(q, "NaN")) {
                spec.concentration = concentrationCell(q, *well, format, "quantity");
            }
        }
        // Standards and negative controls are stored without a name. Rows of one such well that
        // differ only in the sample name therefore still compare equal in assign.
        if (*role != "unknown" && *role != "positiveControl") {
            spec.sampleId.reset();
        }
        assign(layout, *well, std::move(spec), format);
    }
    if (layout.assignments.empty()) {
        throw NothingAssigned("The sample table assigns no well.");
    }
    return layout;
}

// ---- BMG LABTECH ----------------------------------------------------------

namespace {

// The "Well" row of a BMG table: the nearest line at or above the region's
// first whose first cell is "Well" and whose next cell is a well label, with
// a "Content" line right under it.
std::optional<int> bmgWellRow(const RawGrid& grid, const Region& region)
{
    // The scan starts at the region's last row and moves up to three rows above its first, so the
    // lowest match wins. The titles are looked for in column 0 of the grid, whatever the region's
    // first column.
    for (int r = std::min(region.r1, static_cast<int>(grid.size()) - 1); r >= 0 && r >= region.r0 - 3; --r) {
        if (text::equalsIgnoreCase(et::cell(grid, r, 0), "Well") && et::looksLikeWellLabel(et::cell(grid, r, 1))
            && text::equalsIgnoreCase(et::cell(grid, r + 1, 0), "Content")) {
            return r;
        }
    }
    return std::nullopt;
}

} // namespace

// Reads a table lying on its side, where each column is a well and column 0 holds the row titles.
// Only the search for the Well row uses the region; the rows and columns are then followed through
// the grid itself.
Layout bmgTableLayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format)
{
    const std::optional<int> wellRow = bmgWellRow(grid, region);
    if (!wellRow) {
        fail("The table has no Well and Content rows.");
    }
    const int contentRow = *wellRow + 1;
    std::optional<int> concRow;
    std::optional<int> dilutionRow;
    std::optional<std::string> unit;
    // Optional rows are sought in the 12 rows below Content, stopping at the first one without a
    // title, so that a later section's rows are not taken for this table's.
    for (int r = contentRow + 1; r < static_cast<int>(grid.size()) && r <= contentRow + 12; ++r) {
        const std::string_view title = et::cell(grid, r, 0);
        if (title.empty()) {
            break;
        }
        if (text::startsWith(text::toLower(title), "standard concentration")) {
            concRow = r;
            // The unit is the text between the first "[" and the last "]": "Standard
            // Concentrations [ng/mL]" gives "ng/mL". Empty brackets fail the last test and leave
            // the unit unset.
            if (const size_t open = title.find('['), close = title.rfind(']');
                open != std::string_view::npos && close != std::string_view::npos && close > open + 1) {
                unit = std::string(title.substr(open + 1, close - open - 1));
            }
        } else if (text::equalsIgnoreCase(title, "Dilutions") || text::equalsIgnoreCase(title, "Dilution")) {
            dilutionRow = r;
        }
    }
    Layout layout;
    const int width = static_cast<int>(grid[static_cast<size_t>(*wellRow)].size());
    for (int c = 1; c < width; ++c) {
        const std::string_view wellText = et::cell(grid, *wellRow, c);
        if (wellText.empty()) {
            continue;
        }
        const auto well = et::wellIndex(wellText, format);
        if (!well) {
            if (et::looksLikeWellLabel(wellText)) {
                fail(offPlate(wellText, format));
            }
            continue;
        }
        const std::string_view content = et::cell(grid, contentRow, c);
        // The first word gives the kind and the rest the name: "Standard S1" splits into
        // "standard" and "S1". Without a space the whole cell is the kind, as substr accepts npos
        // as its length.
        const size_t space = content.find(' ');
        const std::string kind = text::toLower(content.substr(0, space));
        const std::string name = space == std::string_view::npos ? std::string()
                                                                 : std::string(text::trimView(content.substr(space)));
        WellSpec spec;
        if (kind == "standard") {
            spec.role = "standard";
            spec.sampleId = name;
            spec.concentration =
                concRow ? concentrationCell(et::cell(grid, *concRow, c), *well, format, "concentration") : std::nullopt;
            spec.unit = unit;
        } else if (kind == "sample") {
            spec.role = "unknown";
            spec.sampleId = name;
        } else if (kind == "blank") {
            spec.role = "blank";
        } else if (kind == "control") {
            spec.role = "positiveControl";
            spec.sampleId = name;
        } else {
            // Any other content, an empty cell included, leaves the well out of the layout.
            continue;
        }
        // The value is used directly as the factor, so 4 means diluted fourfold. A factor of 1 is
        // left unset, which makes an undiluted well equal to one with an empty dilution cell, and
        // the cell of a blank is not read.
        if (dilutionRow && spec.role != "blank") {
            if (auto factor = concentrationCell(et::cell(grid, *dilutionRow, c), *well, format, "dilution");
                factor && *factor != 1) {
                if (*factor <= 0) {
                    fail("The layout table gives " + quoteText(et::cell(grid, *dilutionRow, c))
                         + " as the dilution of well " + indexToLabel(*well, format) + ", which is not above 0.");
                }
                spec.dilutionFactor = *factor;
            }
        }
        assign(layout, *well, std::move(spec), format);
    }
    if (layout.assignments.empty()) {
        throw NothingAssigned("The table assigns no well.");
    }
    return layout;
}

// The tests run from the most specific to the loosest, and the first match decides which reader is
// used.
std::optional<EmbeddedLayoutKind> embeddedLayoutKind(const RawGrid& grid, const Region& region)
{
    if (bmgWellRow(grid, region)) {
        return EmbeddedLayoutKind::BmgTable;
    }
    // This has to precede the group test, because a qPCR table with Sample and Well columns would
    // satisfy those headings too.
    if (et::findHeadings(grid, region, {{"Well Position", "Well"}, {"Task", "Content"}})) {
        return EmbeddedLayoutKind::Qpcr;
    }
    if (auto headings = et::findHeadings(grid, region, {{"Sample", "Sample Name", "Samples"}, {"Wells", "Well"}})) {
        // A SoftMax Pro group: its "Group:" title, or its own columns.
        if (!softMaxGroupName(grid, et::clip(grid, region), headings->row).empty()
            || headings->find({"WellPlateName", "Standard Value", "Std Value"}, true)) {
            return EmbeddedLayoutKind::SoftMaxGroup;
        }
    }
    // Gen5 comes last, since a single "Well ID" or "Conc/Dil" cell anywhere in the region is
    // enough. A table with sample and well columns but no sign of a SoftMax Pro group also reaches
    // this test.
    const Region r = et::clip(grid, region);
    for (int row = r.r0; row <= r.r1; ++row) {
        for (int c = r.c0; c <= r.c1; ++c) {
            std::string_view t = et::cell(grid, row, c);
            if (text::equalsIgnoreCase(t, "Well ID") || text::equalsIgnoreCase(t, "Conc/Dil")) {
                return EmbeddedLayoutKind::Gen5;
            }
        }
    }
    return std::nullopt;
}

// Returns none both when the region holds no known layout table and when the table assigns no
// well. plateName matters only to the SoftMax Pro reader, whose rows can name their plate.
std::optional<Layout> embeddedLayoutFromTable(const RawGrid& grid, const Region& region, PlateFormat format,
                                              const std::optional<std::string>& plateName)
{
    auto kind = embeddedLayoutKind(grid, region);
    if (!kind) {
        return std::nullopt;
    }
    try {
        switch (*kind) {
        case EmbeddedLayoutKind::Gen5: return gen5LayoutFromTable(grid, region, format);
        case EmbeddedLayoutKind::SoftMaxGroup: return softMaxGroupLayoutFromTable(grid, region, format, plateName);
        case EmbeddedLayoutKind::Qpcr: return qpcrLayoutFromTable(grid, region, format);
        case EmbeddedLayoutKind::BmgTable: return bmgTableLayoutFromTable(grid, region, format);
        }
    } catch (const NothingAssigned&) {
        // Only NothingAssigned is caught. Contradictions, wells off the plate and bad numbers pass
        // through to the caller as errors, so a faulty layout is not mistaken for an absent one.
        return std::nullopt;
    }
    return std::nullopt;
}

// Merges tables that describe the same plate, such as one table per sample group. The order does
// not affect the result, as a well found twice must have equal specs; no layouts at all give an
// empty one. The format serves only to name the well in the message.
Layout combineEmbeddedLayouts(const std::vector<Layout>& layouts, PlateFormat format)
{
    Layout out;
    for (const Layout& layout : layouts) {
        for (const auto& [well, spec] : layout.assignments) {
            if (auto found = out.assignments.find(well); found != out.assignments.end()) {
                if (!(found->second == spec)) {
                    fail(et::wellName(well, format)
                         + " is listed twice in the layout tables, with different contents.");
                }
                continue;
            }
            out.assignments[well] = spec;
        }
    }
    return out;
}

} // namespace kestrine
