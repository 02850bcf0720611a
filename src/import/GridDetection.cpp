#include "import/GridDetection.h"

#include "import/CellValue.h"
#include "util/Error.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace kestrine {

namespace {

const char* const kDecimalCommaNote = "Decimal comma detected in this block.";

// Every cell classified once: blank, value cell, number, well label. The
// summed-area tables make the counts over any rectangle O(1), which keeps the
// island search and the value-column tests linear in the table's size.
enum CellBits : uint8_t { Blank = 1, Value = 2, Numeric = 4, Label = 8 };

class GridIndex {
public:
    explicit GridIndex(const RawGrid& grid)
        : grid_(grid), rows_(static_cast<int>(grid.size())), width_(static_cast<int>(widestRow(grid)))
    {
        bits_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(width_), Blank | Value);
        labelRows_.assign(static_cast<size_t>(rows_), 0);
        for (int r = 0; r < rows_; ++r) {
            const auto& row = grid[static_cast<size_t>(r)];
            for (int c = 0; c < static_cast<int>(row.storedSize()); ++c) {
                const uint8_t bits = classify(row[static_cast<size_t>(c)]);
                bits_[at(r, c)] = bits;
                numericCells_ += (bits & Numeric) != 0;
                labelRows_[static_cast<size_t>(r)] |= bits & Label;
            }
        }
    }

    static uint8_t classify(const std::string& cell)
    {
        std::string_view s = text::trimView(cell);
        if (s.empty()) {
            return Blank | Value;
        }
        uint8_t bits = 0;
        if (matchWellLabel(s)) {
            bits |= Label;
        }
        TokenKind token = classifyToken(s);
        if (token != TokenKind::Candidate) {
            return bits | Value;
        }
        if (parseNumberText(s)) {
            bits |= Value | Numeric;
        }
        return bits;
    }

    int rows() const { return rows_; }
    int width() const { return width_; }
    const RawGrid& grid() const { return grid_; }
    const std::string& cell(long long r, long long c) const { return cellAt(grid_, r, c); }

    uint8_t bits(int r, int c) const
    {
        if (r < 0 || c < 0 || r >= rows_ || c >= width_) {
            return Blank | Value;
        }
        return bits_[at(r, c)];
    }
    bool isBlank(int r, int c) const { return (bits(r, c) & Blank) != 0; }
    bool isValue(int r, int c) const { return (bits(r, c) & Value) != 0; }

    /// Numeric cells in the whole table.
    long long numericCells() const { return numericCells_; }
    /// Whether row r holds a well label.
    bool rowHasLabel(int r) const { return labelRows_[static_cast<size_t>(r)] != 0; }
    /// Builds the tables behind the counts below, once. Searches that need
    /// the counts call it when they get that far: on most sheets none does,
    /// and a sparse sheet of millions of blank cells is spared the tables.
    void prepareCounts() const
    {
        if (!tablesBuilt_) {
            tables_ = buildTables(rows_ <= islandRowLimit);
            tablesBuilt_ = true;
        }
    }
    // Counts over the inclusive rectangle, clipped to the table (after
    // prepareCounts).
    long long nonBlankIn(int r0, int r1, int c0, int c1) const { return sum(tables_.nonBlank, r0, r1, c0, c1); }
    long long valueIn(int r0, int r1, int c0, int c1) const
    {
        // Cells outside the table are blank value cells.
        long long area = static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1);
        long long inside = clippedArea(r0, r1, c0, c1);
        return sum(tables_.value, r0, r1, c0, c1) + (area - inside);
    }
    long long numericIn(int r0, int r1, int c0, int c1) const { return sum(tables_.numeric, r0, r1, c0, c1); }

private:
    size_t at(int r, int c) const { return static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(c); }

    // Summed-area tables of the non-blank, value and numeric cells; the
    // numeric one only where the island search can run.
    struct Tables {
        std::vector<int32_t> nonBlank;
        std::vector<int32_t> value;
        std::vector<int32_t> numeric;
    };

    // The three tables in one pass over the cells; the counts are taken
    // from the bits without branching.
    Tables buildTables(bool withNumeric) const
    {
        static_assert(Blank == 1 && Value == 2 && Numeric == 4, "the shifts below read these bits");
        const size_t w = static_cast<size_t>(width_) + 1;
        const size_t size = (static_cast<size_t>(rows_) + 1) * w;
        Tables t;
        t.nonBlank.assign(size, 0);
        t.value.assign(size, 0);
        if (withNumeric) {
            t.numeric.assign(size, 0);
        }
        for (int r = 0; r < rows_; ++r) {
            int32_t nonBlank = 0;
            int32_t value = 0;
            int32_t numeric = 0;
            const size_t above = static_cast<size_t>(r) * w + 1;
            const size_t here = above + w;
            for (int c = 0; c < width_; ++c) {
                const uint8_t b = bits_[at(r, c)];
                nonBlank += 1 - (b & Blank);
                value += (b & Value) >> 1;
                numeric += (b & Numeric) >> 2;
                const size_t k = static_cast<size_t>(c);
                t.nonBlank[here + k] = t.nonBlank[above + k] + nonBlank;
                t.value[here + k] = t.value[above + k] + value;
                if (withNumeric) {
                    t.numeric[here + k] = t.numeric[above + k] + numeric;
                }
            }
        }
        return t;
    }

    long long clippedArea(int r0, int r1, int c0, int c1) const
    {
        r0 = std::max(r0, 0);
        c0 = std::max(c0, 0);
        r1 = std::min(r1, rows_ - 1);
        c1 = std::min(c1, width_ - 1);
        if (r0 > r1 || c0 > c1) {
            return 0;
        }
        return static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1);
    }

    long long sum(const std::vector<int32_t>& table, int r0, int r1, int c0, int c1) const
    {
        r0 = std::max(r0, 0);
        c0 = std::max(c0, 0);
        r1 = std::min(r1, rows_ - 1);
        c1 = std::min(c1, width_ - 1);
        if (r0 > r1 || c0 > c1 || table.empty()) {
            return 0;
        }
        const size_t w = static_cast<size_t>(width_) + 1;
        auto t = [&](int r, int c) { return static_cast<long long>(table[static_cast<size_t>(r) * w + static_cast<size_t>(c)]); };
        return t(r1 + 1, c1 + 1) - t(r0, c1 + 1) - t(r1 + 1, c0) + t(r0, c0);
    }

    const RawGrid& grid_;
    int rows_;
    int width_;
    std::vector<uint8_t> bits_;
    std::vector<uint8_t> labelRows_;
    long long numericCells_ = 0;
    mutable Tables tables_;
    mutable bool tablesBuilt_ = false;
};

PlateFormat formatOfLabels(int maxRowIndex, int maxColumn)
{
    return (maxRowIndex <= 7 && maxColumn <= 12) ? 96 : 384;
}

void addFlag(DetectedBlock& block, int well, const ParsedCell& parsed, const std::string& raw)
{
    if (parsed.flagKind) {
        block.flags.push_back({well, *parsed.flagKind, raw});
    }
}

// ---- B. Labelled matrices -------------------------------------------------

struct HeaderCandidate {
    int row;
    int firstColumn;
    int width;
    PlateFormat format;
};

PlateFormat formatOfHeaderWidth(int width)
{
    switch (width) {
    case 6: return 24;
    case 8: return 48;
    case 12: return 96;
    case 24: return 384;
    default: return 1536;
    }
}

std::optional<DetectedBlock> readMatrixCandidate(const GridIndex& index, const HeaderCandidate& h)
{
    if (h.firstColumn == 0) {
        return std::nullopt;
    }
    const int labelColumn = h.firstColumn - 1;
    const PlateDimensions dims = plateDimensions(h.format);
    std::vector<int> entries; // raw row of each entry, -1 for the blank row
    bool blankTaken = false;
    for (int r = h.row + 1; static_cast<int>(entries.size()) < dims.rows && r < index.rows(); ++r) {
        std::string expected = rowLetters(static_cast<double>(entries.size()));
        std::string label = text::toUpper(text::trimView(index.cell(r, labelColumn)));
        if (label == expected) {
            bool allValues = true;
            for (int q = 0; q < h.width && allValues; ++q) {
                allValues = index.isValue(r, h.firstColumn + q);
            }
            if (!allValues) {
                break;
            }
            entries.push_back(r);
            continue;
        }
        if (label.empty() && !blankTaken) {
            bool allBlank = true;
            for (int q = 0; q < h.width && allBlank; ++q) {
                allBlank = index.isBlank(r, h.firstColumn + q);
            }
            if (allBlank) {
                entries.push_back(-1);
                blankTaken = true;
                continue;
            }
        }
        break;
    }
    if (entries.empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> dataCells;
    int lastRow = h.row;
    for (int r : entries) {
        if (r < 0) {
            continue;
        }
        lastRow = r;
        for (int q = 0; q < h.width; ++q) {
            dataCells.push_back(index.cell(r, h.firstColumn + q));
        }
    }
    const bool comma = detectDecimalComma(dataCells);

    DetectedBlock block;
    block.format = h.format;
    block.shape = "matrix";
    block.values.assign(static_cast<size_t>(wellCount(h.format)), std::nullopt);
    for (int p = 0; p < dims.rows && p < static_cast<int>(entries.size()); ++p) {
        int r = entries[static_cast<size_t>(p)];
        if (r < 0) {
            continue;
        }
        for (int q = 0; q < dims.cols; ++q) {
            const std::string& raw = index.cell(r, h.firstColumn + q);
            ParsedCell parsed = parseCellValue(raw, {comma});
            int well = p * dims.cols + q;
            block.values[static_cast<size_t>(well)] = parsed.value;
            addFlag(block, well, parsed, raw);
        }
    }
    block.region = {h.row, lastRow, labelColumn, h.firstColumn + h.width - 1};
    if (comma) {
        block.notes.push_back(kDecimalCommaNote);
    }
    if (static_cast<int>(entries.size()) < dims.rows) {
        block.notes.push_back("Partial match: found " + std::to_string(entries.size()) + " of " +
                              std::to_string(dims.rows) + " rows.");
    }
    if (blankTaken) {
        block.notes.push_back("One blank row inside the matrix was tolerated as an interruption.");
    }
    double f = static_cast<double>(entries.size()) / dims.rows;
    double k = blankTaken ? 0.85 : 1.0;
    block.confidence = clamp01(0.4 * f * k + 0.25 * f + 0.2 * filledOf(block.values));
    return block;
}

std::vector<DetectedBlock> labelledMatrices(const GridIndex& index)
{
    static constexpr int widths[] = {48, 24, 12, 8, 6};
    std::vector<HeaderCandidate> candidates;
    for (int r = 0; r < index.rows(); ++r) {
        const auto& row = index.grid()[static_cast<size_t>(r)];
        const int n = static_cast<int>(row.storedSize()); // a blank cell starts no header
        int i = 0;
        while (i < n) {
            int run = 0;
            while (i + run < n && text::trimView(row[static_cast<size_t>(i + run)]) == std::to_string(run + 1)) {
                ++run;
            }
            if (run >= minimumRun) {
                for (int w : widths) {
                    if (w <= run) {
                        candidates.push_back({r, i, w, formatOfHeaderWidth(w)});
                    }
                }
            }
            i += run > 0 ? run : 1;
        }
    }
    std::vector<DetectedBlock> accepted;
    for (const auto& candidate : candidates) {
        if (accepted.size() >= maxDetectedBlocks) {
            break;
        }
        auto block = readMatrixCandidate(index, candidate);
        if (!block) {
            continue;
        }
        bool overlaps = std::any_of(accepted.begin(), accepted.end(),
                                    [&](const DetectedBlock& b) { return regionsOverlap(b.region, block->region); });
        if (!overlaps) {
            accepted.push_back(std::move(*block));
        }
    }
    return accepted;
}

// ---- D. Long lists ----------------------------------------------------------

struct LabelRun {
    int column;
    int first;
    int last;
};

std::vector<LabelRun> labelRunsByColumn(const GridIndex& index)
{
    std::vector<LabelRun> runs;
    std::vector<int> start(static_cast<size_t>(index.width()), -1);
    int open = 0; // runs not yet ended
    auto close = [&](int c, int lastRow) {
        int s = start[static_cast<size_t>(c)];
        if (s >= 0) {
            if (lastRow - s + 1 >= minimumRun) {
                runs.push_back({c, s, lastRow});
            }
            --open;
        }
        start[static_cast<size_t>(c)] = -1;
    };
    for (int r = 0; r < index.rows(); ++r) {
        if (open == 0 && !index.rowHasLabel(r)) {
            continue; // nothing starts or ends here
        }
        for (int c = 0; c < index.width(); ++c) {
            if (index.bits(r, c) & Label) {
                if (start[static_cast<size_t>(c)] < 0) {
                    start[static_cast<size_t>(c)] = r;
                    ++open;
                }
            } else {
                close(c, r - 1);
            }
        }
    }
    for (int c = 0; c < index.width(); ++c) {
        close(c, index.rows() - 1);
    }
    std::stable_sort(runs.begin(), runs.end(), [](const LabelRun& a, const LabelRun& b) {
        return a.column != b.column ? a.column < b.column : a.first < b.first;
    });
    return runs;
}

std::vector<DetectedBlock> longBlocks(const GridIndex& index)
{
    std::vector<DetectedBlock> blocks;
    // Columns that qualify as value columns depend only on the run's rows;
    // runs over the same rows share the scan.
    std::map<std::pair<int, int>, std::vector<int>> qualifyingBySpan;
    for (const auto& run : labelRunsByColumn(index)) {
        if (blocks.size() >= maxDetectedBlocks) {
            break;
        }
        const int n = run.last - run.first + 1;
        auto key = std::make_pair(run.first, run.last);
        auto found = qualifyingBySpan.find(key);
        if (found == qualifyingBySpan.end()) {
            index.prepareCounts();
            std::vector<int> columns;
            for (int c = 0; c < index.width(); ++c) {
                long long nonBlank = index.nonBlankIn(run.first, run.last, c, c);
                long long values = index.valueIn(run.first, run.last, c, c);
                if (nonBlank * 2 >= n && values * 10 >= 7LL * n) {
                    columns.push_back(c);
                }
            }
            found = qualifyingBySpan.emplace(key, std::move(columns)).first;
        }
        // Format from the greatest row letter and column number of the run.
        int maxRow = 0;
        int maxCol = 0;
        std::vector<std::string_view> labels;
        for (int r = run.first; r <= run.last; ++r) {
            std::string_view label = text::trimView(index.cell(r, run.column));
            auto parts = matchWellLabel(label);
            maxRow = std::max(maxRow, parts->row);
            maxCol = std::max(maxCol, parts->column);
            labels.push_back(label);
        }
        const PlateFormat format = formatOfLabels(maxRow, maxCol);
        const int headerRow = run.first - 1; // -1: none
        for (int c : found->second) {
            if (c == run.column) {
                continue;
            }
            if (blocks.size() >= maxDetectedBlocks) {
                break;
            }
            std::vector<std::string_view> cells;
            for (int r = run.first; r <= run.last; ++r) {
                cells.push_back(index.cell(r, c));
            }
            const bool comma = detectDecimalComma(cells);
            DetectedBlock block;
            block.format = format;
            block.shape = "long";
            block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
            for (int r = run.first; r <= run.last; ++r) {
                int well = 0;
                try {
                    well = labelToIndex(labels[static_cast<size_t>(r - run.first)], format);
                } catch (const Error&) {
                    continue;
                }
                const std::string& raw = index.cell(r, c);
                ParsedCell parsed = parseCellValue(raw, {comma});
                block.values[static_cast<size_t>(well)] = parsed.value;
                addFlag(block, well, parsed, raw);
            }
            if (headerRow >= 0) {
                std::string header = text::trim(index.cell(headerRow, c));
                if (!header.empty()) {
                    block.label = header;
                }
            }
            block.region = {headerRow >= 0 ? headerRow : run.first, run.last, std::min(run.column, c),
                            std::max(run.column, c)};
            block.confidence = clamp01(0.4 + 0.25 * clamp01(static_cast<double>(n) / wellCount(format)) +
                                       0.2 * filledOf(block.values));
            if (comma) {
                block.notes.push_back(kDecimalCommaNote);
            }
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

// ---- E. Row series ---------------------------------------------------------

std::vector<DetectedBlock> rowSeries(const GridIndex& index, RowSeriesKind kind)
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
            for (int r = 0; r < index.rows(); ++r) {
                if (!index.isBlank(r, column)) {
                    rows.push_back(r);
                }
            }
            it = nonBlankRows.emplace(column, std::move(rows)).first;
        }
        return it->second;
    };
    for (int r = 0; r < index.rows(); ++r) {
        const auto& row = index.grid()[static_cast<size_t>(r)];
        const int n = static_cast<int>(row.storedSize()); // blank cells are no labels
        int i = 0;
        while (i < n) {
            if (!(index.bits(r, i) & Label)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < n && (index.bits(r, end) & Label)) {
                ++end;
            }
            const int runStart = i;
            const int runLast = end - 1;
            i = end;
            if (runLast - runStart + 1 < minimumRun || runStart == 0) {
                continue;
            }
            const int lead = runStart - 1;
            const PlateFormat format = formatOfWellLabels(row, runStart, runLast);
            std::vector<std::pair<int, int>> mapped; // column, well
            for (int c = runStart; c <= runLast; ++c) {
                try {
                    mapped.emplace_back(c, labelToIndex(text::trimView(row[static_cast<size_t>(c)]), format));
                } catch (const Error&) {
                }
            }
            std::vector<std::pair<int, double>> frames;
            const std::vector<int>& leads = nonBlankIn(lead);
            for (auto it = std::upper_bound(leads.begin(), leads.end(), r);
                 it != leads.end() && frames.size() < maxDetectedBlocks; ++it) {
                const std::string& leadCell = index.cell(*it, lead);
                std::optional<double> leadValue =
                    kind == RowSeriesKind::Kinetic ? parseTimeLabel(leadCell) : parseCellValue(leadCell).value;
                if (!leadValue) {
                    break; // blank leads were skipped; any other text ends the walk
                }
                frames.emplace_back(*it, *leadValue);
            }
            if (frames.size() < 2) {
                continue;
            }
            for (const auto& [fr, leadValue] : frames) {
                if (blocks.size() >= maxDetectedBlocks) {
                    return blocks;
                }
                std::vector<std::string_view> cells;
                for (int c = runStart; c <= runLast; ++c) {
                    cells.push_back(index.cell(fr, c));
                }
                const bool comma = detectDecimalComma(cells);
                DetectedBlock block;
                block.format = format;
                block.shape = kind == RowSeriesKind::Kinetic ? "kinetic" : "spectrum";
                block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
                for (const auto& [c, well] : mapped) {
                    const std::string& raw = index.cell(fr, c);
                    ParsedCell parsed = parseCellValue(raw, {comma});
                    block.values[static_cast<size_t>(well)] = parsed.value;
                    addFlag(block, well, parsed, raw);
                }
                block.region = {fr, fr, lead, runLast};
                block.confidence =
                    clamp01(0.4 + 0.25 * clamp01(static_cast<double>(mapped.size()) / wellCount(format)) +
                            0.2 * filledOf(block.values));
                if (comma) {
                    block.notes.push_back(kDecimalCommaNote);
                }
                if (kind == RowSeriesKind::Kinetic) {
                    block.timeSeconds = leadValue;
                } else {
                    block.wavelengthNm = leadValue;
                }
                blocks.push_back(std::move(block));
            }
        }
    }
    return blocks;
}

// ---- F. Bare islands --------------------------------------------------------

std::vector<DetectedBlock> bareIslands(const GridIndex& index, const std::vector<Region>& taken)
{
    std::vector<DetectedBlock> islands;
    const int rows = index.rows();
    const int width = index.width();
    if (rows > islandRowLimit || rows == 0 || width == 0) {
        return islands;
    }
    const size_t w1 = static_cast<size_t>(width) + 1;
    // Cells already taken, as a summed-area table built from a difference
    // array of the taken regions (clipped to the table), and the cells of the
    // islands found so far. Both are built when the first window gets that
    // far: on a sparse sheet none does.
    std::vector<int32_t> takenTable;
    std::vector<uint8_t> islandCells;
    auto buildTables = [&] {
        std::vector<int32_t> coverage((static_cast<size_t>(rows) + 1) * w1, 0);
        for (const auto& region : taken) {
            int r0 = std::max(region.r0, 0);
            int c0 = std::max(region.c0, 0);
            int r1 = std::min(region.r1, rows - 1);
            int c1 = std::min(region.c1, width - 1);
            if (r0 > r1 || c0 > c1) {
                continue;
            }
            coverage[static_cast<size_t>(r0) * w1 + static_cast<size_t>(c0)] += 1;
            coverage[static_cast<size_t>(r0) * w1 + static_cast<size_t>(c1) + 1] -= 1;
            coverage[(static_cast<size_t>(r1) + 1) * w1 + static_cast<size_t>(c0)] -= 1;
            coverage[(static_cast<size_t>(r1) + 1) * w1 + static_cast<size_t>(c1) + 1] += 1;
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < width; ++c) {
                size_t k = static_cast<size_t>(r) * w1 + static_cast<size_t>(c);
                if (c > 0) coverage[k] += coverage[k - 1];
                if (r > 0) coverage[k] += coverage[k - w1];
                if (r > 0 && c > 0) coverage[k] -= coverage[k - w1 - 1];
            }
        }
        takenTable.assign((static_cast<size_t>(rows) + 1) * w1, 0);
        for (int r = 0; r < rows; ++r) {
            int32_t rowSum = 0;
            for (int c = 0; c < width; ++c) {
                rowSum += coverage[static_cast<size_t>(r) * w1 + static_cast<size_t>(c)] > 0 ? 1 : 0;
                takenTable[(static_cast<size_t>(r) + 1) * w1 + static_cast<size_t>(c) + 1] =
                    takenTable[static_cast<size_t>(r) * w1 + static_cast<size_t>(c) + 1] + rowSum;
            }
        }
        islandCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(width), 0);
    };
    auto takenIn = [&](int r0, int r1, int c0, int c1) {
        if (takenTable.empty()) {
            buildTables();
        }
        auto t = [&](int r, int c) { return static_cast<long long>(takenTable[static_cast<size_t>(r) * w1 + static_cast<size_t>(c)]); };
        return t(r1 + 1, c1 + 1) - t(r0, c1 + 1) - t(r1 + 1, c0) + t(r0, c0);
    };

    static constexpr PlateFormat order[] = {1536, 384, 96, 48, 24, 12, 6};
    for (PlateFormat format : order) {
        const PlateDimensions d = plateDimensions(format);
        if (d.rows > rows || d.cols > width) {
            continue;
        }
        const long long area = static_cast<long long>(d.rows) * d.cols;
        const long long numericNeeded = (area * 9 + 9) / 10; // at least 90 % of the cells
        if (index.numericCells() < numericNeeded) {
            continue; // too few numbers in the whole table
        }
        index.prepareCounts();
        for (int r = 0; r + d.rows <= rows; ++r) {
            const int r1 = r + d.rows - 1;
            if (index.numericIn(r, r1, 0, width - 1) < numericNeeded) {
                continue; // too few numbers in these rows for any window
            }
            for (int c = 0; c + d.cols <= width; ++c) {
                const int c1 = c + d.cols - 1;
                if (index.valueIn(r, r1, c, c1) != area) {
                    continue;
                }
                if (const long long numeric = index.numericIn(r, r1, c, c1); numeric < numericNeeded) {
                    // Moving s columns right adds at most s * rows numbers,
                    // so no window before that shift can pass either. On a
                    // wide, mostly blank sheet this skips nearly a window's
                    // width at a time.
                    const long long shift = (numericNeeded - numeric + d.rows - 1) / d.rows;
                    c += static_cast<int>(shift) - 1;
                    continue;
                }
                if (index.nonBlankIn(r - 1, r - 1, c, c1) != 0 || index.nonBlankIn(r1 + 1, r1 + 1, c, c1) != 0 ||
                    index.nonBlankIn(r, r1, c - 1, c - 1) != 0 || index.nonBlankIn(r, r1, c1 + 1, c1 + 1) != 0) {
                    continue;
                }
                if (takenIn(r, r1, c, c1) != 0) {
                    continue;
                }
                bool clash = false;
                for (int rr = r; rr <= r1 && !clash; ++rr) {
                    for (int cc = c; cc <= c1 && !clash; ++cc) {
                        clash = islandCells[static_cast<size_t>(rr) * static_cast<size_t>(width) + static_cast<size_t>(cc)] != 0;
                    }
                }
                if (clash) {
                    continue;
                }
                if (islands.size() >= maxDetectedBlocks) {
                    return islands;
                }
                DetectedBlock block;
                block.format = format;
                block.shape = "matrix";
                block.values.assign(static_cast<size_t>(area), std::nullopt);
                for (int p = 0; p < d.rows; ++p) {
                    for (int q = 0; q < d.cols; ++q) {
                        const std::string& raw = index.cell(r + p, c + q);
                        ParsedCell parsed = parseCellValue(raw);
                        int well = p * d.cols + q;
                        block.values[static_cast<size_t>(well)] = parsed.value;
                        addFlag(block, well, parsed, raw);
                        islandCells[static_cast<size_t>(r + p) * static_cast<size_t>(width) + static_cast<size_t>(c + q)] = 1;
                    }
                }
                block.region = {r, r1, c, c1};
                block.confidence = clamp01(0.15 + 0.35 * filledOf(block.values));
                block.notes.push_back("Detected as a bare numeric island: no row/column labels were found, so this "
                                      "is a lower-confidence guess.");
                islands.push_back(std::move(block));
            }
        }
    }
    return islands;
}

// ---- G. Labels above a block -----------------------------------------------

// The host's white space, as a character class over UTF-8 text.
#define KESTRINE_SPACE "[\\t\\n\\v\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"

struct LabelPatterns {
    // Compiled once; matched against ASCII-lower-cased text, so that letter
    // case folds for ASCII only.
    RE2 read{"\\bread" KESTRINE_SPACE "*\\d*" KESTRINE_SPACE "*:" KESTRINE_SPACE "*\\d{3}\\b"};
    RE2 od{"\\bod\\d{3}\\b"};
    RE2 abs{"\\babs\\.?" KESTRINE_SPACE "*\\d{3}\\b"};
    RE2 absorbance{"\\babsorbance" KESTRINE_SPACE "*@?" KESTRINE_SPACE "*\\d{3}" KESTRINE_SPACE "*nm\\b"};
    RE2 nm{"\\b(\\d{3})" KESTRINE_SPACE "?nm\\b"};
    RE2 colon{":" KESTRINE_SPACE "?(\\d{3})\\b"};
};

const LabelPatterns& labelPatterns()
{
    static const LabelPatterns patterns;
    return patterns;
}

struct RowFinds {
    bool blank = true;
    std::optional<std::string> label;
    std::optional<double> wavelength;
};

RowFinds examineRowForLabels(const RawGrid& grid, int r)
{
    RowFinds finds;
    const auto& row = grid[static_cast<size_t>(r)];
    std::string joined = text::trim(row.joined(" "));
    if (joined.empty()) {
        return finds;
    }
    finds.blank = false;
    const std::string lower = text::toLower(joined);
    const auto& p = labelPatterns();
    for (const RE2* pattern : {&p.read, &p.od, &p.abs, &p.absorbance}) {
        re2::StringPiece input(lower);
        re2::StringPiece whole;
        if (pattern->Match(input, 0, input.size(), RE2::UNANCHORED, &whole, 1)) {
            size_t offset = static_cast<size_t>(whole.data() - input.data());
            finds.label = text::trim(std::string_view(joined).substr(offset, whole.size()));
            break;
        }
    }
    std::string digits;
    if (RE2::PartialMatch(lower, p.nm, &digits) || RE2::PartialMatch(lower, p.colon, &digits)) {
        finds.wavelength = std::stod(digits);
    }
    return finds;
}

class LabelRowCache {
public:
    explicit LabelRowCache(const RawGrid& grid) : grid_(grid) {}
    const RowFinds& row(int r)
    {
        auto it = cache_.find(r);
        if (it == cache_.end()) {
            it = cache_.emplace(r, examineRowForLabels(grid_, r)).first;
        }
        return it->second;
    }

private:
    const RawGrid& grid_;
    std::unordered_map<int, RowFinds> cache_;
};

void labelAbove(DetectedBlock& block, LabelRowCache& cache)
{
    std::optional<std::string> label;
    std::optional<double> wavelength;
    for (int r = block.region.r0 - 1, seen = 0; r >= 0 && seen < lookBackRows && !(label && wavelength); --r, ++seen) {
        const RowFinds& finds = cache.row(r);
        if (finds.blank) {
            continue;
        }
        if (!label && finds.label) {
            label = finds.label;
        }
        if (!wavelength && finds.wavelength) {
            wavelength = finds.wavelength;
        }
    }
    if (label) {
        if (!block.label) {
            block.label = label;
        }
        block.notes.push_back("Label found above the block: \"" + *label + "\".");
    }
    if (wavelength) {
        if (!block.wavelengthNm) {
            block.wavelengthNm = wavelength;
        }
        block.notes.push_back("Wavelength found above the block: " + plainNumber(*wavelength) + " nm.");
    }
}

void kineticSeries(std::vector<DetectedBlock>& matrices, const RawGrid& grid)
{
    std::map<std::tuple<int, int, int>, std::vector<size_t>> groups;
    for (size_t i = 0; i < matrices.size(); ++i) {
        const auto& b = matrices[i];
        groups[{b.format, b.region.c0, b.region.c1}].push_back(i);
    }
    for (const auto& [key, members] : groups) {
        if (members.size() < 2) {
            continue;
        }
        std::vector<std::optional<double>> times;
        for (size_t i : members) {
            std::optional<double> time;
            const int r0 = matrices[i].region.r0;
            for (int r = r0 - 1; r >= 0 && r >= r0 - lookBackRows && !time; --r) {
                for (const auto& cell : grid[static_cast<size_t>(r)]) {
                    if (auto t = parseTimeLabel(cell)) {
                        time = t;
                        break;
                    }
                }
            }
            times.push_back(time);
        }
        if (!std::all_of(times.begin(), times.end(), [](const auto& t) { return t.has_value(); })) {
            continue;
        }
        for (size_t k = 0; k < members.size(); ++k) {
            matrices[members[k]].shape = "kinetic";
            matrices[members[k]].timeSeconds = times[k];
        }
    }
}

void dropOverlapping(std::vector<DetectedBlock>& blocks, std::vector<Region>& taken)
{
    std::vector<DetectedBlock> kept;
    for (auto& block : blocks) {
        bool overlaps = std::any_of(taken.begin(), taken.end(),
                                    [&](const Region& region) { return regionsOverlap(region, block.region); });
        if (!overlaps) {
            kept.push_back(std::move(block));
        }
    }
    for (const auto& block : kept) {
        taken.push_back(block.region);
    }
    blocks = std::move(kept);
}

} // namespace

std::optional<WellLabelParts> matchWellLabel(std::string_view s)
{
    if (s.size() < 2 || s.size() > 3) {
        return std::nullopt;
    }
    char letter = text::toUpper(s[0]);
    if (letter < 'A' || letter > 'P') {
        return std::nullopt;
    }
    std::string_view digits = s.substr(1);
    for (char c : digits) {
        if (!text::isDigit(c)) {
            return std::nullopt;
        }
    }
    int column = 0;
    if (digits.size() == 1) {
        column = digits[0] - '0';
        if (column == 0) {
            return std::nullopt;
        }
    } else {
        column = (digits[0] - '0') * 10 + (digits[1] - '0');
        if (digits[0] == '0') {
            if (column == 0) {
                return std::nullopt;
            }
        } else if (column < 10 || column > 24) {
            return std::nullopt;
        }
    }
    return WellLabelParts{letter - 'A', column};
}

PlateFormat formatOfWellLabels(const RawRow& row, int first, int last)
{
    int maxRow = 0;
    int maxCol = 0;
    for (int c = first; c <= last; ++c) {
        auto parts = matchWellLabel(text::trimView(row[static_cast<size_t>(c)]));
        maxRow = std::max(maxRow, parts->row);
        maxCol = std::max(maxCol, parts->column);
    }
    return formatOfLabels(maxRow, maxCol);
}

std::vector<DetectedBlock> detectLabelledMatrices(const RawGrid& grid)
{
    return labelledMatrices(GridIndex(grid));
}

void markKineticSeries(std::vector<DetectedBlock>& matrices, const RawGrid& grid)
{
    kineticSeries(matrices, grid);
}

std::vector<DetectedBlock> detectLongBlocks(const RawGrid& grid)
{
    return longBlocks(GridIndex(grid));
}

std::vector<DetectedBlock> detectRowSeries(const RawGrid& grid, RowSeriesKind kind)
{
    return rowSeries(GridIndex(grid), kind);
}

std::vector<DetectedBlock> detectBareIslands(const RawGrid& grid, const std::vector<Region>& taken)
{
    return bareIslands(GridIndex(grid), taken);
}

void findLabelAbove(DetectedBlock& block, const RawGrid& grid)
{
    LabelRowCache cache(grid);
    labelAbove(block, cache);
}

double clamp01(double x)
{
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

double filledOf(const std::vector<std::optional<double>>& values)
{
    if (values.empty()) {
        return 0;
    }
    size_t n = 0;
    for (const auto& v : values) {
        n += v.has_value() ? 1 : 0;
    }
    return static_cast<double>(n) / static_cast<double>(values.size());
}

std::vector<DetectedBlock> detectBlocks(const RawGrid& grid)
{
    const GridIndex index(grid);
    std::vector<DetectedBlock> matrices = labelledMatrices(index);
    std::vector<Region> taken;
    for (const auto& block : matrices) {
        taken.push_back(block.region);
    }
    kineticSeries(matrices, grid);
    std::vector<DetectedBlock> longs = longBlocks(index);
    dropOverlapping(longs, taken);
    std::vector<DetectedBlock> kinetic = rowSeries(index, RowSeriesKind::Kinetic);
    dropOverlapping(kinetic, taken);
    std::vector<DetectedBlock> spectra = rowSeries(index, RowSeriesKind::Spectrum);
    dropOverlapping(spectra, taken);
    std::vector<DetectedBlock> islands = bareIslands(index, taken);

    std::vector<DetectedBlock> all;
    for (auto* group : {&matrices, &longs, &kinetic, &spectra, &islands}) {
        for (auto& block : *group) {
            if (all.size() < maxDetectedBlocks) {
                all.push_back(std::move(block));
            }
        }
    }
    LabelRowCache cache(grid);
    for (auto& block : all) {
        labelAbove(block, cache);
    }
    std::stable_sort(all.begin(), all.end(), [](const DetectedBlock& a, const DetectedBlock& b) {
        return a.region.r0 != b.region.r0 ? a.region.r0 < b.region.r0 : a.region.c0 < b.region.c0;
    });
    return all;
}

DetectedBlock blockFromRegion(const RawGrid& grid, const Region& region)
{
    if (region.r0 < 0 || region.c0 < 0 || region.r1 < region.r0 || region.c1 < region.c0) {
        fail("blockFromRegion: the selection is not a valid rectangle of the table.");
    }
    const long long rows = static_cast<long long>(region.r1) - region.r0 + 1;
    const long long cols = static_cast<long long>(region.c1) - region.c0 + 1;
    if (rows > 32 || cols > 48) {
        fail("blockFromRegion: the selection (" + std::to_string(rows) + "x" + std::to_string(cols) +
             ") is larger than the largest plate (32 rows by 48 columns); select at most 32 rows and 48 columns.");
    }
    PlateFormat format = 96;
    for (PlateFormat candidate : plateFormats) {
        PlateDimensions d = plateDimensions(candidate);
        if (d.rows >= rows && d.cols >= cols) {
            format = candidate;
            break;
        }
    }
    const PlateDimensions d = plateDimensions(format);
    std::vector<std::string_view> cells;
    for (int r = region.r0; r <= region.r1; ++r) {
        for (int c = region.c0; c <= region.c1; ++c) {
            cells.push_back(cellAt(grid, r, c));
        }
    }
    const bool comma = detectDecimalComma(cells);
    DetectedBlock block;
    block.format = format;
    block.shape = "matrix";
    block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const std::string& raw = cellAt(grid, region.r0 + i, region.c0 + j);
            ParsedCell parsed = parseCellValue(raw, {comma});
            int well = i * d.cols + j;
            block.values[static_cast<size_t>(well)] = parsed.value;
            addFlag(block, well, parsed, raw);
        }
    }
    block.region = region;
    block.confidence = 1;
    block.notes.push_back("Manually selected region — the automatic detector was overridden.");
    if (comma) {
        block.notes.push_back(kDecimalCommaNote);
    }
    if (rows < d.rows || cols < d.cols) {
        block.notes.push_back("Selection (" + std::to_string(rows) + "x" + std::to_string(cols) +
                              ") is smaller than the " + std::to_string(format) +
                              "-well plate; unfilled wells are blank.");
    }
    return block;
}

} // namespace kestrine
