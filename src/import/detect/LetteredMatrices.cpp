// Lettered matrices the standard reader misses or cuts short: headers of 3 or
// 4 column numbers (6- and 12-well plates), plate rows spanning several lines
// (one per data set named in a name column), row lists that skip rows, and
// the SoftMax Pro sections that have no row letters at all.

#include "import/detect/Detectors.h"
#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kestrine::detect {

namespace {

// The most data sets one plate row may span: Gen5 writes four per kinetic read
// ("Max V", "R-Squared", "t at Max V", "Lagtime"), for up to six reads.
constexpr int maxDataSets = 24;

// One data set of a matrix: the raw line of each plate row read.
struct DataSet {
    std::string name;
    std::vector<int> lines;
    std::vector<int> plateRows; // the plate row of each line
};

struct MatrixRead {
    std::vector<DataSet> sets;
    int letterColumn = -1;
    int nameColumn = -1;
    int lastLine = -1;
    bool sparse = false;
};

// Plate row of a row letter: A to Z, AA to AF; BMG writes a to f for the
// rows after Z of a 1536-well plate.
int rowIndexOfLetter(std::string_view s, int previous, int plateRows)
{
    if (plateRows > 26 && s.size() == 1 && s[0] >= 'a' && s[0] <= 'f' && previous >= s[0] - 'a') {
        return 26 + (s[0] - 'a');
    }
    if (s.empty() || s.size() > 2) {
        return -1;
    }
    for (char c : s) {
        if (!text::isAsciiLetter(c)) {
            return -1;
        }
    }
    const std::string upper = text::toUpper(s);
    if (upper.size() == 2 && upper[0] != 'A') {
        return -1;
    }
    return upper.size() == 1 ? upper[0] - 'A' : 26 + (upper[1] - 'A');
}

// Gen5 writes a kinetic read's "t at Max V" and "Lagtime" as h:mm:ss.
bool lineHoldsReadingsOrTimes(const CellGrid& cells, int r, const MatrixHeader& h)
{
    for (int q = 0; q < h.width; ++q) {
        if (!cells.isReading(r, h.first + q) && !cells.seconds(r, h.first + q)) {
            return false;
        }
    }
    return true;
}

std::string upperTrim(const CellGrid& cells, int r, int c)
{
    return text::toUpper(cells.trimmed(r, c));
}

// Reads plate rows labelled by letters, where each plate row may span several
// lines, one per data set, named in a name column. The letter stands on the
// first line only (continuation lines blank) or on every line of the row.
MatrixRead readLettered(const CellGrid& cells, const MatrixHeader& h, int letterColumn, int nameColumn,
                        bool letterOnEveryLine)
{
    MatrixRead out;
    const int rows = cells.rows();
    const PlateDimensions dims = plateDimensions(formatOfHeaderWidth(h.width));
    int r = h.row + 1;
    if (upperTrim(cells, r, letterColumn) != "A") {
        return out;
    }
    // The first plate row fixes the data sets.
    std::vector<std::string> names;
    std::vector<int> nameLines;
    int line = r;
    while (line < rows && static_cast<int>(names.size()) < maxDataSets) {
        if (line > r) {
            std::string letter = upperTrim(cells, line, letterColumn);
            if (letterOnEveryLine ? letter != "A" : !letter.empty()) {
                break;
            }
        }
        std::string name(cells.trimmed(line, nameColumn));
        if (line > r && (name.empty() || std::find(names.begin(), names.end(), name) != names.end())) {
            break;
        }
        names.push_back(name);
        nameLines.push_back(line);
        ++line;
    }
    const int k = static_cast<int>(names.size());
    if (k > 1) {
        for (int j = 0; j < k; ++j) {
            if (names[static_cast<size_t>(j)].empty()
                || cells.isReading(nameLines[static_cast<size_t>(j)], nameColumn)) {
                return out;
            }
        }
    }
    out.letterColumn = letterColumn;
    out.nameColumn = k > 1 ? nameColumn : -1;
    out.sets.resize(static_cast<size_t>(k));
    std::vector<bool> open(static_cast<size_t>(k), true);
    for (int j = 0; j < k; ++j) {
        out.sets[static_cast<size_t>(j)].name = k > 1 ? names[static_cast<size_t>(j)] : std::string();
    }
    int start = r;
    int previous = -1;
    while (previous + 1 < dims.rows && start + k - 1 < rows) {
        // The plate row of this line. A layout that lists only some rows
        // (A, G, M, ...) is read in place when the letters only ever rise.
        const int p = rowIndexOfLetter(cells.trimmed(start, letterColumn), previous, dims.rows);
        if (p != previous + 1 && !(p > previous + 1 && p < dims.rows)) {
            break;
        }
        const std::string expected = rowLetters(static_cast<double>(p));
        bool structure = true;
        for (int j = 1; j < k && structure; ++j) {
            const int l = start + j;
            std::string letter = upperTrim(cells, l, letterColumn);
            structure = letterOnEveryLine ? letter == expected : letter.empty();
            if (structure) {
                structure = cells.trimmed(l, nameColumn) == names[static_cast<size_t>(j)];
            }
        }
        if (!structure) {
            break;
        }
        bool anyOpen = false;
        for (int j = 0; j < k; ++j) {
            auto& set = out.sets[static_cast<size_t>(j)];
            if (open[static_cast<size_t>(j)] && lineHoldsReadingsOrTimes(cells, start + j, h)) {
                set.lines.push_back(start + j);
                set.plateRows.push_back(p);
            } else {
                open[static_cast<size_t>(j)] = false;
            }
            anyOpen = anyOpen || open[static_cast<size_t>(j)];
        }
        if (!anyOpen) {
            break;
        }
        out.sparse = out.sparse || p != previous + 1;
        previous = p;
        out.lastLine = start + k - 1;
        start += k;
    }
    return out;
}

std::vector<DetectedBlock> letteredBlocks(const CellGrid& cells, const MatrixHeader& h, const MatrixRead& read,
                                          int& plateRows)
{
    std::vector<DetectedBlock> blocks;
    plateRows = 0;
    const PlateFormat format = formatOfHeaderWidth(h.width);
    const PlateDimensions dims = plateDimensions(format);
    const bool stacked = read.sets.size() > 1;
    int c0 = read.letterColumn;
    int c1 = h.first + h.width - 1;
    if (stacked) {
        c0 = std::min(c0, read.nameColumn);
        c1 = std::max(c1, read.nameColumn);
    }
    for (const auto& set : read.sets) {
        if (set.lines.empty()) {
            continue;
        }
        BlockBuilder builder = matrixOfLines(cells, h, set.lines, set.plateRows);
        const int found = read.sparse ? dims.rows : static_cast<int>(set.lines.size());
        if (read.sparse) {
            std::string letters;
            for (int p : set.plateRows) {
                letters += (letters.empty() ? "" : ", ") + rowLetters(p);
            }
            builder.note("Sparse layout: only rows " + letters + " are listed; the other rows are blank.");
        } else if (found < dims.rows) {
            builder.note("Partial match: found " + std::to_string(found) + " of " + std::to_string(dims.rows)
                         + " rows.");
        }
        if (stacked) {
            builder.note("Stacked result rows: each plate row spans " + std::to_string(read.sets.size())
                         + " lines, and this block is the data set named \"" + set.name + "\".");
        }
        if (h.width <= 4) {
            builder.note("Small labelled matrix: a header of " + std::to_string(h.width)
                         + " column numbers over rows A to " + rowLetters(dims.rows - 1) + " read as a "
                         + std::to_string(format) + "-well plate.");
        }
        const double share = static_cast<double>(found) / dims.rows;
        DetectedBlock block = builder.build({Anchor::Labels, share, 1, share});
        if (std::none_of(block.values.begin(), block.values.end(), [](const auto& v) { return v.has_value(); })) {
            continue;
        }
        plateRows = std::max(plateRows, found);
        if (stacked) {
            block.label = set.name;
        }
        block.region = {h.row, read.lastLine, c0, c1};
        blocks.push_back(std::move(block));
    }
    return blocks;
}

Region unionOf(const std::vector<DetectedBlock>& blocks)
{
    Region u = blocks.front().region;
    for (const auto& b : blocks) {
        u.r0 = std::min(u.r0, b.region.r0);
        u.r1 = std::max(u.r1, b.region.r1);
        u.c0 = std::min(u.c0, b.region.c0);
        u.c1 = std::max(u.c1, b.region.c1);
    }
    return u;
}

// Rows a standard matrix block holds: from its partial note, else all.
int standardRows(const DetectedBlock& block)
{
    for (const auto& note : block.notes) {
        static const std::string prefix = "Partial match: found ";
        if (text::startsWith(note, prefix)) {
            return std::atoi(note.c_str() + prefix.size());
        }
    }
    return plateDimensions(block.format).rows;
}

// The blocks overlapping a region, found without looking at every block: the
// blocks in order of first row, with the greatest last row of each prefix, so
// that a search walks back from the last block starting above the region's
// end only while an earlier block can still reach down into it. An export of
// thousands of plates would otherwise compare every header with every block.
class OverlapIndex {
public:
    explicit OverlapIndex(const std::vector<DetectedBlock>& blocks) { rebuild(blocks); }

    void rebuild(const std::vector<DetectedBlock>& blocks)
    {
        order_.resize(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            order_[i] = i;
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return blocks[a].region.r0 < blocks[b].region.r0; });
        reach_.resize(blocks.size());
        int reach = std::numeric_limits<int>::min();
        for (size_t k = 0; k < order_.size(); ++k) {
            reach = std::max(reach, blocks[order_[k]].region.r1);
            reach_[k] = reach;
        }
    }

    /// Indices into `blocks`, ascending.
    std::vector<size_t> overlapping(const std::vector<DetectedBlock>& blocks, const Region& region) const
    {
        std::vector<size_t> found;
        auto end = std::upper_bound(order_.begin(), order_.end(), region.r1,
                                    [&](int r1, size_t i) { return r1 < blocks[i].region.r0; });
        for (auto k = static_cast<size_t>(end - order_.begin()); k > 0 && reach_[k - 1] >= region.r0; --k) {
            if (regionsOverlap(blocks[order_[k - 1]].region, region)) {
                found.push_back(order_[k - 1]);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::vector<size_t> order_;
    std::vector<int> reach_; // greatest last row of order_[0..k]
};

// Puts the candidate blocks in place of the standard blocks they overlap,
// when those are only bare islands or matrices holding fewer plate rows.
bool replaceIfBetter(const CellGrid& cells, std::vector<DetectedBlock>& blocks, OverlapIndex& index,
                     std::vector<DetectedBlock> candidate, int plateRows, bool lettered)
{
    if (candidate.empty()) {
        return false;
    }
    const Region u = unionOf(candidate);
    std::vector<size_t> overlapping;
    for (size_t i : index.overlapping(blocks, u)) {
        const auto& b = blocks[i];
        if (lettered && isImplausibleSpectrum(b)) {
            overlapping.push_back(i); // frames read on past the end of their table
            continue;
        }
        if (b.shape != "matrix" || hasNote(b, manualRegionNote)) {
            return false;
        }
        if (!hasNote(b, bareIslandNote) && standardRows(b) >= plateRows) {
            return false;
        }
        overlapping.push_back(i);
    }
    for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) {
        blocks.erase(blocks.begin() + static_cast<long>(*it));
    }
    LabelRowCache above(cells.grid());
    for (auto& block : candidate) {
        above.labelAbove(block);
        blocks.push_back(std::move(block));
    }
    index.rebuild(blocks);
    return true;
}

// Whether trimmed text is exactly the decimal text of k (no sign, no zeros in front).
bool isDecimalOf(std::string_view s, int k)
{
    char buffer[12];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, k);
    return ec == std::errc() && s == std::string_view(buffer, static_cast<size_t>(end - buffer));
}

std::vector<MatrixHeader> headersOf(const CellGrid& cells)
{
    std::vector<MatrixHeader> headers;
    for (int r = 0; r < cells.rows(); ++r) {
        const int n =
            static_cast<int>(cells.grid()[static_cast<size_t>(r)].storedSize()); // a blank cell starts no header
        int i = 0;
        while (i < n) {
            int run = 0;
            while (i + run < n && cells.isNumber(r, i + run) && isDecimalOf(cells.trimmed(r, i + run), run + 1)) {
                ++run;
            }
            if (run >= 3 && i > 0) {
                for (int w : {48, 24, 12, 8, 6, 4, 3}) {
                    // Runs of 3 and 4 count only as they stand, never cut
                    // from a longer header.
                    if (w <= run && (w > 4 || w == run)) {
                        headers.push_back({r, i, w, run});
                    }
                }
            }
            i += run > 0 ? run : 1;
        }
    }
    return headers;
}

} // namespace

BlockBuilder matrixOfLines(const CellGrid& cells, const MatrixHeader& h, const std::vector<int>& lines,
                           const std::vector<int>& plateRows)
{
    const PlateFormat format = formatOfHeaderWidth(h.width);
    const PlateDimensions dims = plateDimensions(format);
    BlockBuilder builder(cells, format, "matrix");
    builder.acceptReaderWords().acceptTimes();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int p = plateRows[i];
        if (p < 0 || p >= dims.rows) {
            continue;
        }
        for (int q = 0; q < dims.cols && q < h.width; ++q) {
            builder.place(p * dims.cols + q, lines[i], h.first + q);
        }
    }
    return builder;
}

bool lineHoldsReadings(const CellGrid& cells, int r, const MatrixHeader& h)
{
    for (int q = 0; q < h.width; ++q) {
        if (!cells.isReading(r, h.first + q)) {
            return false;
        }
    }
    return true;
}

bool lineBlankAcross(const CellGrid& cells, int r, int c0, int c1)
{
    for (int c = c0; c <= c1; ++c) {
        if (!cells.isBlank(r, c)) {
            return false;
        }
    }
    return true;
}

bool lineBlankDown(const CellGrid& cells, int c, int r0, int r1)
{
    for (int r = r0; r <= r1; ++r) {
        if (!cells.isBlank(r, c)) {
            return false;
        }
    }
    return true;
}

bool overlapsAny(const std::vector<DetectedBlock>& blocks, const Region& region)
{
    return std::any_of(blocks.begin(), blocks.end(),
                       [&](const DetectedBlock& b) { return regionsOverlap(b.region, region); });
}

bool isImplausibleSpectrum(const DetectedBlock& b)
{
    if (b.shape != "spectrum" || !b.wavelengthNm) {
        return false;
    }
    const double nm = *b.wavelengthNm;
    return nm < 200 || nm > 1000 || nm != static_cast<double>(static_cast<long long>(nm));
}

void extendMatrices(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    std::pair<int, int> done{-1, -1}; // header (row, column) already served
    OverlapIndex index(blocks);
    for (const MatrixHeader& h : headersOf(cells)) {
        if (blocks.size() >= maxDetectedBlocks) {
            return;
        }
        if (done == std::make_pair(h.row, h.first)) {
            continue;
        }
        const PlateDimensions dims = plateDimensions(formatOfHeaderWidth(h.width));
        std::vector<DetectedBlock> candidate;
        int plateRows = 0;
        // Letters left of the numbers; data sets named in a trailing column.
        MatrixRead read = readLettered(cells, h, h.first - 1, h.first + h.width, false);
        if (read.sets.empty() && h.first >= 2 && !cells.isValue(h.row + 1, h.first - 1)) {
            // Letters two columns left, data sets named just left of the numbers.
            read = readLettered(cells, h, h.first - 2, h.first - 1, true);
        }
        if (!read.sets.empty()) {
            candidate = letteredBlocks(cells, h, read, plateRows);
            if (h.width <= 4 && plateRows < dims.rows) {
                candidate.clear();
            }
        } else if (auto plateLine = softmaxPlateLine(cells, h.row)) {
            candidate = softmaxSections(cells, h, *plateLine);
            plateRows = candidate.empty() ? 0 : dims.rows;
        }
        if (replaceIfBetter(cells, blocks, index, std::move(candidate), plateRows, !read.sets.empty())) {
            done = {h.row, h.first};
        }
    }
}

} // namespace kestrine::detect
