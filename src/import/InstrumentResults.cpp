/*
 * Pulls the concentrations that plate reader and qPCR software computed out of a raw grid of
 * exported cells. Each reader clips the region to the grid, locates its columns, then walks the
 * rows and hands every well it accepts to a Collector, which parses the text and keeps one value
 * per well. A reader that stores no value returns none, and instrumentResultsFromTable relies on
 * that to try the next layout. The Gen5 reader also looks below its matrix for the curve formula
 * and maps it to a model id. Two finished results can be merged afterwards.
 */
#include "import/InstrumentResults.h"

#include "import/ExportTables.h"
#include "util/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kestrine {

namespace et = exporttable;

namespace {

// Collects per-well values and the most decimals written.
struct Collector {
    explicit Collector(PlateFormat format)
        : values(static_cast<size_t>(wellCount(format)))
    {
    }

    // The first finite number for a well wins. Text that is not a number, and a second value for a
    // filled well, change nothing, not even the decimals. The index is not range checked, so
    // callers must pass one that belongs to the format given to the constructor.
    void put(int well, std::string_view text)
    {
        auto value = et::number(text);
        if (!value || !std::isfinite(*value) || values[static_cast<size_t>(well)]) {
            return;
        }
        values[static_cast<size_t>(well)] = *value;
        decimals = std::max(decimals, et::decimalsOf(text));
        any = true;
    }

    // None means that no value was accepted, which callers read as "not this kind of table". An
    // empty set of wells is therefore never returned as a result.
    std::optional<InstrumentResults> done(std::string label) const
    {
        if (!any) {
            return std::nullopt;
        }
        InstrumentResults out;
        out.label = std::move(label);
        out.values = values;
        out.decimals = decimals;
        return out;
    }

    std::vector<std::optional<double>> values;
    int decimals = 0;
    bool any = false;
};

/// The calibration model a Gen5 curve formula names, or none for one this
/// program does not fit.
std::optional<std::string> gen5CurveModel(std::string_view formula)
{
    std::string compact;
    for (char c : formula) {
        // Spacing and letter case are levelled before the comparison, so "Y = A*x + B" becomes
        // "Y=A*X+B" and gives "linear".
        if (c != ' ') {
            // toupper is undefined for negative values, which a plain char can hold for non-ASCII
            // bytes, hence the cast.
            compact.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    struct Known {
        std::string_view formula;
        const char* modelId;
    };
    static constexpr Known known[] = {
        {"Y=A*X+B", "linear"},
        {"Y=A*X^2+B*X+C", "quadratic"},
        {"Y=(A-D)/(1+(X/C)^B)+D", "fourPL"},
        {"Y=(A-D)/((1+(X/C)^B)^G)+D", "fivePL"},
    };
    for (const Known& k : known) {
        // The whole formula has to match. One with an extra term gives none rather than the
        // nearest model.
        if (compact == k.formula) {
            return std::string(k.modelId);
        }
    }
    return std::nullopt;
}

/// Gen5 writes its "Curve Fitting Results" a few lines below a Results
/// matrix: the formula under the "Curve Formula" heading.
std::optional<std::string> gen5CurveModelBelow(const RawGrid& grid, int lastRow)
{
    constexpr int kRowsBelow = 12;
    constexpr int kColumns = 16;
    // The r + 1 test keeps the formula's row inside the grid, as the formula is read one row under
    // its heading.
    for (int r = lastRow + 1; r <= lastRow + kRowsBelow && r + 1 < static_cast<int>(grid.size()); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (text::equalsIgnoreCase(et::cell(grid, r, c), "Curve Formula")) {
                // The first heading found settles the answer, even when its formula is not a known
                // one.
                return gen5CurveModel(et::cell(grid, r + 1, c));
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Walks the matrix with a current plate row that carries over from line to line, because a row
// letter may stand only on the first line of its block. The lines whose trailing label matches are
// stored under that row.
std::optional<InstrumentResults> gen5ResultsFromTable(const RawGrid& grid, const Region& regionIn, PlateFormat format,
                                                      const std::string& label)
{
    const Region region = et::clip(grid, regionIn);
    if (region.r0 > region.r1) {
        return std::nullopt;
    }
    const PlateDimensions dims = plateDimensions(format);
    const et::MatrixFrame frame = et::matrixFrame(grid, region, format);
    const int firstCol = frame.firstCol;
    const int startRow = frame.startRow;
    // Capped at the plate's width so that rowColToIndex gets only columns the plate has.
    const int cols = std::min(frame.cols, dims.cols);
    const int letterCol = firstCol - 1;
    const int labelCol = firstCol + cols;
    Collector collector(format);
    std::optional<std::string> readLabel;
    int currentRow = -1;
    for (int r = startRow; r <= region.r1; ++r) {
        const std::string_view letterText = et::cell(grid, r, letterCol);
        if (auto letter = et::rowLetterIndex(letterText, format)) {
            currentRow = *letter;
        } else if (!letterText.empty()) {
            // Other text in the letter column ends the block, so lines below it are not credited
            // to the previous plate row. An empty cell keeps the row.
            currentRow = -1;
        }
        if (currentRow < 0 || !text::equalsIgnoreCase(et::cell(grid, r, labelCol), label)) {
            continue;
        }
        // The data set the concentrations were computed from sits on the
        // line above each of their lines.
        if (!readLabel && r > startRow) {
            // Taken once, from the first matching line that has a different, non-empty label above
            // it. Starting after startRow keeps the lookup inside the matrix.
            const std::string_view above = et::cell(grid, r - 1, labelCol);
            if (!above.empty() && !text::equalsIgnoreCase(above, label)) {
                readLabel = std::string(above);
            }
        }
        for (int c = 0; c < cols; ++c) {
            collector.put(rowColToIndex(currentRow, c, format), et::cell(grid, r, firstCol + c));
        }
    }
    std::optional<InstrumentResults> out = collector.done(label);
    if (out) {
        out->readLabel = std::move(readLabel);
        out->modelId = gen5CurveModelBelow(grid, region.r1);
    }
    return out;
}

std::optional<InstrumentResults> softMaxResultsFromTable(const RawGrid& grid, const Region& regionIn,
                                                         PlateFormat format,
                                                         const std::optional<std::string>& plateName)
{
    const Region region = et::clip(grid, regionIn);
    // "Result" is the column protocols name InterpX(...) of the unknowns.
    auto headings = et::findHeadings(grid, region, {{"Wells", "Well"}, {"BackCalcConc", "Conc", "Result", "Results"}});
    if (!headings) {
        return std::nullopt;
    }
    const int wellsCol = *headings->find({"Wells", "Well"});
    const int valueCol = *headings->find({"BackCalcConc", "Conc", "Result", "Results"});
    // Not among the headings required above, so a table without a plate column is still accepted
    // and its rows are not filtered by plate.
    const auto plateCol = headings->find({"WellPlateName", "Plate Name", "Plate"});
    std::optional<std::string> plate = plateName;
    Collector collector(format);
    for (int r = headings->row + 1; r <= region.r1; ++r) {
        const std::string_view first = et::cell(grid, r, region.c0);
        // The group ends here. Reading on would apply these column positions to rows of whatever
        // follows.
        if (et::rowIsBlank(grid, r, region.c0, region.c1) || text::startsWith(first, "~End")
            || text::startsWith(text::toLower(first), "group")) {
            break;
        }
        if (plateCol && et::rowOfAnotherPlate(grid, r, *plateCol, plate)) {
            continue;
        }
        if (auto well = et::wellIndex(et::cell(grid, r, wellsCol), format)) {
            collector.put(*well, et::cell(grid, r, valueCol));
        }
    }
    return collector.done(std::string(headings->text(valueCol)));
}

std::optional<InstrumentResults> qpcrResultsFromTable(const RawGrid& grid, const Region& regionIn, PlateFormat format)
{
    const Region region = et::clip(grid, regionIn);
    auto headings = et::findHeadings(
        grid, region, {{"Well Position", "Well"}, {"Task", "Content"}, {"Quantity", "Starting Quantity (SQ)"}});
    if (!headings) {
        return std::nullopt;
    }
    const int wellCol = headings->find({"Well Position"}).value_or(*headings->find({"Well"}));
    const int taskCol = *headings->find({"Task", "Content"});
    const int quantityCol = *headings->find({"Quantity", "Starting Quantity (SQ)"});
    Collector collector(format);
    bool started = false;
    for (int r = headings->row + 1; r <= region.r1; ++r) {
        auto well = et::wellIndex(et::cell(grid, r, wellCol), format);
        if (!well) {
            // Rows without a well are skipped, but a blank row ends the table only after a first
            // well was seen, so blank rows under the headings do no harm.
            if (started && et::rowIsBlank(grid, r, region.c0, region.c1)) {
                break;
            }
            continue;
        }
        started = true;
        const std::string task = text::toLower(et::cell(grid, r, taskCol));
        // Quantities of other tasks, such as standards, are left out. The prefix test accepts
        // numbered contents such as "Unkn-01".
        if (task == "unknown" || task == "unkn" || text::startsWith(task, "unkn-")) {
            collector.put(*well, et::cell(grid, r, quantityCol));
        }
    }
    return collector.done(std::string(headings->text(quantityCol)));
}

// The order matters: the two readers that need named headings go first, and the Gen5 reader, which
// checks for none here, goes last. A table with fitting headings but no usable value also falls
// through to the next reader.
std::optional<InstrumentResults> instrumentResultsFromTable(const RawGrid& grid, const Region& region,
                                                            PlateFormat format,
                                                            const std::optional<std::string>& plateName)
{
    if (auto q = qpcrResultsFromTable(grid, region, format)) {
        return q;
    }
    if (auto s = softMaxResultsFromTable(grid, region, format, plateName)) {
        return s;
    }
    return gen5ResultsFromTable(grid, region, format);
}

InstrumentResults combineInstrumentResults(const InstrumentResults& first, const InstrumentResults& second)
{
    // Starting from a copy keeps the label, read label and model id of the first. With 5 in a well
    // of the first and 7 in the same well of the second, 5 stays; only gaps are filled.
    InstrumentResults out = first;
    if (out.values.size() < second.values.size()) {
        out.values.resize(second.values.size());
    }
    for (size_t i = 0; i < second.values.size(); ++i) {
        if (!out.values[i]) {
            out.values[i] = second.values[i];
        }
    }
    if (second.decimals) {
        // Without decimals in the first, 0 stands in, so the second's count is used.
        out.decimals = std::max(out.decimals.value_or(0), *second.decimals);
    }
    return out;
}

} // namespace kestrine
