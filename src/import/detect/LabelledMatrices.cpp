#include "import/detect/BlockBuilder.h"
#include "import/detect/Detectors.h"
#include "import/detect/LabelRuns.h"
#include "util/Text.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kestrine::detect {

namespace {

// A header as one possible plate: firstColumn holds the number 1, and width may be less than the
// full run of numbers found.
struct HeaderCandidate {
    int row;
    int firstColumn;
    int width;
    PlateFormat format;
};

struct UnreadableCell {
    int well;
    int row;
    int column;
};

// A cell's text for a note: control characters shown as U+FFFD, at most 24
// characters.
std::string shownCellText(std::string_view raw)
{
    std::string out;
    size_t i = 0;
    for (size_t shown = 0; i < raw.size() && shown < 24; ++shown) {
        const auto cp = text::decodeUtf8At(raw, i);
        if (cp.value < 0x20 || cp.value == 0x7F || cp.value == 0xFFFD) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(raw.substr(i, cp.length));
        }
        i += cp.length;
    }
    if (i < raw.size()) {
        out += "\xE2\x80\xA6";
    }
    return out;
}

// The rows of a labelled matrix, walked down from its header.
struct RowWalk {
    std::vector<int> entries; // raw row of each entry, -1 for the blank row
    std::vector<UnreadableCell> unreadable;
    bool blankTaken = false;
};

// Row-major from the header's row: the row letters A, B, ... left of the
// numbers, each row all value cells, with at most one blank row between.
// Up to `tolerated` cells that read as nothing a reader writes ("abc",
// "0.6O", a stray control character) are taken as they stand; the reader's
// own words for a missing reading are left to the real-world rules.
RowWalk walkLabelledRows(const CellGrid& cells, const HeaderCandidate& h, int tolerated)
{
    const int labelColumn = h.firstColumn - 1;
    const PlateDimensions dims = plateDimensions(h.format);
    RowWalk walk;
    for (int r = h.row + 1; static_cast<int>(walk.entries.size()) < dims.rows && r < cells.rows(); ++r) {
        std::string expected = rowLetters(static_cast<double>(walk.entries.size()));
        std::string label = text::toUpper(cells.trimmed(r, labelColumn));
        if (label == expected) {
            std::vector<UnreadableCell> odd;
            bool fits = true;
            for (int q = 0; q < h.width && fits; ++q) {
                if (!cells.isValue(r, h.firstColumn + q)) {
                    odd.push_back({static_cast<int>(walk.entries.size()) * dims.cols + q, r, h.firstColumn + q});
                    fits = !cells.isReaderWord(r, h.firstColumn + q)
                           && static_cast<int>(walk.unreadable.size() + odd.size()) <= tolerated;
                }
            }
            if (!fits) {
                break;
            }
            walk.unreadable.insert(walk.unreadable.end(), odd.begin(), odd.end());
            walk.entries.push_back(r);
            continue;
        }
        if (label.empty() && !walk.blankTaken) {
            bool allBlank = true;
            for (int q = 0; q < h.width && allBlank; ++q) {
                allBlank = cells.isBlank(r, h.firstColumn + q);
            }
            if (allBlank) {
                walk.entries.push_back(-1);
                walk.blankTaken = true;
                continue;
            }
        }
        break;
    }
    return walk;
}

int numbersIn(const CellGrid& cells, const HeaderCandidate& h, const std::vector<int>& rows)
{
    int n = 0;
    for (int r : rows) {
        for (int q = 0; q < h.width && r >= 0; ++q) {
            n += cells.isNumber(r, h.firstColumn + q) ? 1 : 0;
        }
    }
    return n;
}

std::optional<DetectedBlock> readMatrixCandidate(const CellGrid& cells, const HeaderCandidate& h)
{
    if (h.firstColumn == 0) {
        return std::nullopt;
    }
    const int labelColumn = h.firstColumn - 1;
    const PlateDimensions dims = plateDimensions(h.format);
    // The labels say which well every cell is, so an unreadable cell or two
    // do not cut a plate short: the whole labelled plate is read, and each
    // such cell is a non-numeric well named in a note. A walk that still
    // ends early is read again as strictly as ever.
    RowWalk walk = walkLabelledRows(cells, h, std::max(2, wellCount(h.format) / 48));
    if (!walk.unreadable.empty()
        && (static_cast<int>(walk.entries.size()) < dims.rows
            || 2 * numbersIn(cells, h, walk.entries) < wellCount(h.format))) {
        // Short, or mostly blank around the odd cell: a table of names or
        // marks under plate labels, not a plate of readings.
        walk = walkLabelledRows(cells, h, 0);
    }
    const std::vector<int>& entries = walk.entries;
    const std::vector<UnreadableCell>& unreadable = walk.unreadable;
    const bool blankTaken = walk.blankTaken;
    if (entries.empty()) {
        return std::nullopt;
    }
    BlockBuilder builder(cells, h.format, "matrix");
    int lastRow = h.row;
    for (int p = 0; p < static_cast<int>(entries.size()); ++p) {
        const int r = entries[static_cast<size_t>(p)];
        if (r < 0) {
            continue;
        }
        lastRow = r;
        for (int q = 0; q < dims.cols; ++q) {
            builder.place(p * dims.cols + q, r, h.firstColumn + q);
        }
    }
    if (static_cast<int>(entries.size()) < dims.rows) {
        builder.note("Partial match: found " + std::to_string(entries.size()) + " of " + std::to_string(dims.rows)
                     + " rows.");
    }
    if (blankTaken) {
        builder.note("One blank row inside the matrix was tolerated as an interruption.");
    }
    for (const UnreadableCell& cell : unreadable) {
        builder.note("Well " + indexToLabel(cell.well, h.format) + " holds \""
                     + shownCellText(cells.trimmed(cell.row, cell.column))
                     + "\", which is not a reading; it is kept as a well without a reading (non-numeric).");
    }
    const double found = static_cast<double>(entries.size()) / dims.rows;
    // A bridged blank row costs 15 % of the labels' weight.
    DetectedBlock block = builder.build({Anchor::Labels, found, blankTaken ? 0.85 : 1.0, found});
    block.region = {h.row, lastRow, labelColumn, h.firstColumn + h.width - 1};
    return block;
}

} // namespace

std::vector<DetectedBlock> labelledMatrices(const CellGrid& cells)
{
    // Widest first: a run of 12 numbers yields candidates of 12, 8 and 6 columns. Once the 12 is
    // accepted, the narrower ones overlap it and drop out; if it cannot be read, they still get
    // their turn.
    static constexpr int widths[] = {48, 24, 12, 8, 6};
    std::vector<HeaderCandidate> candidates;
    for (int r = 0; r < cells.rows(); ++r) {
        const auto& row = cells.grid()[static_cast<size_t>(r)];
        const int n = static_cast<int>(row.storedSize()); // a blank cell starts no header
        int i = 0;
        while (i < n) {
            int run = 0;
            // The text is compared as well as the number, so "01" or "1.0" does not continue a
            // header.
            while (i + run < n && cells.isNumber(r, i + run) && cells.trimmed(r, i + run) == std::to_string(run + 1)) {
                ++run;
            }
            if (run >= minimumRun) {
                for (int w : widths) {
                    if (w <= run) {
                        candidates.push_back({r, i, w, formatOfHeaderWidth(w)});
                    }
                }
            }
            // A run is skipped whole, while a cell that does not start one moves the search on by
            // a single column.
            i += run > 0 ? run : 1;
        }
    }
    std::vector<DetectedBlock> accepted;
    // Candidates come in order of header row, and a block starts at its
    // header: an accepted block ending above the current header can overlap
    // no later one, so only the still open ones are compared.
    std::vector<size_t> open;
    for (const auto& candidate : candidates) {
        if (accepted.size() >= maxDetectedBlocks) {
            break;
        }
        std::erase_if(open, [&](size_t i) { return accepted[i].region.r1 < candidate.row; });
        auto block = readMatrixCandidate(cells, candidate);
        if (!block) {
            continue;
        }
        bool overlaps = std::any_of(open.begin(), open.end(),
                                    [&](size_t i) { return regionsOverlap(accepted[i].region, block->region); });
        if (!overlaps) {
            open.push_back(accepted.size());
            accepted.push_back(std::move(*block));
        }
    }
    return accepted;
}

void kineticSeries(std::vector<DetectedBlock>& matrices, const CellGrid& cells)
{
    std::map<std::tuple<int, int, int>, std::vector<size_t>> groups;
    for (size_t i = 0; i < matrices.size(); ++i) {
        const auto& b = matrices[i];
        // Indices are added in rising order, so members keep the order of the matrices.
        groups[{b.format, b.region.c0, b.region.c1}].push_back(i);
    }
    for (const auto& [key, members] : groups) {
        // A lone matrix is no series and keeps its shape, even with a time above it.
        if (members.size() < 2) {
            continue;
        }
        std::vector<std::optional<double>> times;
        for (size_t i : members) {
            std::optional<double> time;
            const int r0 = matrices[i].region.r0;
            // The nearest row is searched first, from left to right, and the first cell that reads
            // as a time is taken.
            for (int r = r0 - 1; r >= 0 && r >= r0 - lookBackRows && !time; --r) {
                const int n = static_cast<int>(cells.grid()[static_cast<size_t>(r)].storedSize());
                for (int c = 0; c < n && !time; ++c) {
                    time = cells.seconds(r, c);
                }
            }
            times.push_back(time);
        }
        // One matrix without a time leaves its whole group unchanged, so a series never mixes
        // timed and untimed frames.
        if (!std::all_of(times.begin(), times.end(), [](const auto& t) { return t.has_value(); })) {
            continue;
        }
        for (size_t k = 0; k < members.size(); ++k) {
            matrices[members[k]].shape = "kinetic";
            matrices[members[k]].timeSeconds = times[k];
        }
    }
}

} // namespace kestrine::detect
