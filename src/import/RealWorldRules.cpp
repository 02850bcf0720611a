/*
 * Extends the standard block detection to plate-reader table layouts that it leaves unread or
 * reads as something else. The table rules scan the raw cell grid for a header pattern, compare
 * the region found with the blocks already there, and then add, replace, split or retype blocks
 * that carry values, flags, a region, a confidence and notes. They share one block vector, one
 * classification of well-label cells and a few exact note texts that later steps read back, so
 * both the order of the rules and the wording of those notes matter. Wavelengths are judged once
 * the tables are settled, and the blocks are sorted last. Before detection, other functions decode
 * the bytes and join workbook sheets into one grid; after it, an instrument profile is chosen,
 * refines the blocks and raises their confidence.
 */
#include "import/RealWorldRules.h"

#include "import/CellValue.h"
#include "import/DelimitedText.h"
#include "import/GridDetection.h"
#include "import/TextDecoding.h"
#include "util/Error.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kestrine {

namespace {

// Also a marker: letterlessBlocks looks for this exact text to learn that blockOfLines read the
// section with decimal commas, and then parses the temperature the same way.
const char* const kDecimalCommaNote = "Decimal comma detected in this block.";
// isIsland tests for this exact text, and replaceIfBetter then lets the block go however many rows
// it seems to hold. A changed character would leave such blocks to be judged by their row count
// alone.
const char* const kIslandNote =
    "Detected as a bare numeric island: no row/column labels were found, so this is a lower-confidence guess.";
// The number must follow this prefix directly, because wavelengthFromNote parses it from there:
// "Wavelength found above the block: 450 nm." gives 450.
const std::string kWavelengthNotePrefix = "Wavelength found above the block: ";

// Compares whole notes, so a note that merely begins with the text does not count; notes with a
// variable ending are tested by their prefix instead.
bool hasNote(const DetectedBlock& block, std::string_view note)
{
    return std::find(block.notes.begin(), block.notes.end(), note) != block.notes.end();
}

// ---- Cells -------------------------------------------------------------------

bool isExtendedValueCell(const std::string& text)
{
    // The test for "could stand where a reading stands", not for "is a reading". Callers that need
    // something in the cells check for blanks or for a number separately.
    return isValueCell(text) || isReaderNoReadingToken(text::trimView(text));
}

// Reader words are caught before the normal parser and come back as an empty value with the
// "nonNumeric" flag. usedToken is set but not cleared here, so a caller can pass one variable
// through a whole block and add a single note at the end.
ParsedCell parseExtended(const std::string& raw, bool comma, bool& usedToken)
{
    if (isReaderNoReadingToken(text::trimView(raw))) {
        usedToken = true;
        return {std::nullopt, std::string("nonNumeric")};
    }
    return parseCellValue(raw, {comma});
}

bool isNumberCell(const std::string& text)
{
    return parseCellValue(text).value.has_value();
}

// Keeps the cell's raw text beside the flag, so a well without a value still shows what the reader
// wrote, such as "MISSED".
void addFlag(DetectedBlock& block, int well, const ParsedCell& parsed, const std::string& raw)
{
    if (parsed.flagKind) {
        block.flags.push_back({well, *parsed.flagKind, raw});
    }
}

// The wavelength together with the piece of the row it was read from, which the notes quote to the
// user.
struct WavelengthFind {
    double nm;
    std::string text;
};
// Declared ahead because the table rules below use both functions, while their definitions stand
// with the other wavelength code further down.
std::optional<WavelengthFind> wavelengthInRow(const std::string& joined);
void extendWavelengths(const RawGrid& grid, std::vector<DetectedBlock>& blocks);
// The unfinished start of a note: the column's name is appended to it. extendWavelengths
// recognises frames of these tables by this prefix and leaves them alone, so the note has to begin
// with it.
const char* const kTimeTemperatureNote = "Kinetic table: the frame time is read from the \"";

// Which cells are well labels, classified once for every rule.
class LabelCells {
public:
    // Rows without a label keep slot -1 and take no space in bits_, which keeps the table small
    // for grids made mainly of readings.
    explicit LabelCells(const RawGrid& grid) : slot_(grid.size(), -1)
    {
        for (size_t r = 0; r < grid.size(); ++r) {
            const RawRow& row = grid[r];
            for (size_t c = 0; c < row.storedSize(); ++c) {
                if (matchWellLabel(text::trimView(row[c]))) {
                    if (slot_[r] < 0) {
                        slot_[r] = static_cast<int>(bits_.size());
                        bits_.emplace_back(row.size(), 0);
                    }
                    // Rows are visited in order and a row's entry is appended at its first label,
                    // so the last entry of bits_ belongs to the current row.
                    bits_.back()[c] = 1;
                }
            }
        }
    }
    // Any position outside the grid or past the end of a row counts as "no label".
    // verticalLabelRuns depends on this when it asks about the row after the last one and about
    // columns beyond a short row.
    bool at(long long r, long long c) const
    {
        if (r < 0 || c < 0 || r >= static_cast<long long>(slot_.size()) || slot_[static_cast<size_t>(r)] < 0) {
            return false;
        }
        const auto& row = bits_[static_cast<size_t>(slot_[static_cast<size_t>(r)])];
        return c < static_cast<long long>(row.size()) && row[static_cast<size_t>(c)] != 0;
    }
    // Unlike at(), this does no range check: r must be an existing row, so callers test the bound
    // first.
    bool rowHasAny(int r) const { return slot_[static_cast<size_t>(r)] >= 0; }

private:
    std::vector<int> slot_; // per row, its place in bits_, or -1 for a row without labels
    std::vector<std::vector<uint8_t>> bits_;
};

// Whether trimmed text is exactly the decimal text of k (no sign, no zeros in front).
bool isDecimalOf(std::string_view s, int k)
{
    // The longest 32-bit int, "-2147483648", has 11 characters, and to_chars writes no terminator,
    // so the text is compared by its length. Since to_chars gives the plain form, "01" and "1.0"
    // are not the number 1 here.
    char buffer[12];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, k);
    return ec == std::errc() && s == std::string_view(buffer, static_cast<size_t>(end - buffer));
}

// ---- Matrices the standard reader misses ------------------------------------

PlateFormat formatOfWidth(int width)
{
    // The widths that reach this function are 3, 4, 6, 8, 12, 24 and 48, so the default case
    // stands for 48 columns. A new width would need its own case, or it would be taken for a
    // 1536-well plate.
    switch (width) {
    case 3: return 6;
    case 4: return 12;
    case 6: return 24;
    case 8: return 48;
    case 12: return 96;
    case 24: return 384;
    default: return 1536;
    }
}

// One way to read a run of column numbers 1, 2, 3 and so on. A long run is offered at several
// widths, so several headers can share the same row and first column.
struct Header {
    int row;
    int first; // first column number's column
    int width;
    int run;
};

// One data set of a matrix: the raw line of each plate row read.
struct DataSet {
    // Stays empty when the matrix has one data set, since there is then nothing to tell apart.
    std::string name;
    // Runs parallel to plateRows: lines[i] is the grid row that holds plate row plateRows[i]. The
    // two are filled together and must keep the same length.
    std::vector<int> lines;
    std::vector<int> plateRows; // the plate row of each line
};

// An empty sets list means the pattern did not match at all, and extendMatrices then tries another
// layout. Sets without lines mean that the letters matched but the cells beside them were no
// readings. nameColumn stays -1 for a single data set, and sparse tells that at least one plate
// row was skipped.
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
    // A lower-case letter means a row after Z only when enough rows have gone before. With
    // previous 25, "a" gives 26, and then "b" gives 27. On a sheet lettered a, b, c from the top,
    // "a" comes with previous -1 and "b" with previous 0, so both fall through and are read as
    // rows 0 and 1.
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
    // Two-letter rows start with A: "AA" is 26 and "AF" is 31. "AZ" would give 51, so the caller
    // has to compare the result with the rows of the plate.
    if (upper.size() == 2 && upper[0] != 'A') {
        return -1;
    }
    return upper.size() == 1 ? upper[0] - 'A' : 26 + (upper[1] - 'A');
}

std::string upperTrim(const RawGrid& grid, int r, int c)
{
    return text::toUpper(text::trimView(cellAt(grid, r, c)));
}

bool dataLineHasValues(const RawGrid& grid, int r, const Header& h)
{
    for (int q = 0; q < h.width; ++q) {
        if (!isExtendedValueCell(cellAt(grid, r, h.first + q))) {
            return false;
        }
    }
    return true;
}

// Reads plate rows labelled by letters, where each plate row may span several
// lines, one per data set, named in a name column. The letter stands on the
// first line only (continuation lines blank) or on every line of the row.
MatrixRead readLettered(const RawGrid& grid, const Header& h, int letterColumn, int nameColumn, bool letterOnEveryLine)
{
    // Works in two passes. The lines of plate row A fix how many data sets there are and what they
    // are called; after that, the grid is read in groups of that many lines, and the further lines
    // of a group must repeat those names in the same order. The result has no sets when row A is
    // not found or its names are unusable.
    MatrixRead out;
    const int rows = static_cast<int>(grid.size());
    const PlateDimensions dims = plateDimensions(formatOfWidth(h.width));
    int r = h.row + 1;
    // Even a sparse layout has to start with row A directly under the header; without that anchor
    // a column of stray letters could pass for plate rows.
    if (upperTrim(grid, r, letterColumn) != "A") {
        return out;
    }
    // The first plate row fixes the data sets.
    std::vector<std::string> names;
    int line = r;
    while (line < rows && static_cast<int>(names.size()) < 12) {
        if (line > r) {
            std::string letter = upperTrim(grid, line, letterColumn);
            // On a continuation line the letter cell must read "A" again or be blank, depending on
            // the layout. Anything else belongs to the next plate row and closes the list of data
            // sets.
            if (letterOnEveryLine ? letter != "A" : !letter.empty()) {
                break;
            }
        }
        std::string name = text::trim(cellAt(grid, line, nameColumn));
        // A blank or repeated name ends the group as well, because the names are what tells the
        // lines of a plate row apart.
        if (line > r && (name.empty() || std::find(names.begin(), names.end(), name) != names.end())) {
            break;
        }
        names.push_back(name);
        ++line;
    }
    const int k = static_cast<int>(names.size());
    // With several data sets the names must be real text: a blank or a reading in that column
    // means it is no name column. With one data set the column is ignored, so whatever stands
    // there does no harm.
    if (k > 1) {
        for (const auto& name : names) {
            if (name.empty() || isExtendedValueCell(name)) {
                return out;
            }
        }
    }
    out.letterColumn = letterColumn;
    out.nameColumn = k > 1 ? nameColumn : -1;
    out.sets.resize(static_cast<size_t>(k));
    // A data set is closed at its first line that holds no readings and is not opened again, so
    // its lines stay one run from the top while the other sets go on.
    std::vector<bool> open(static_cast<size_t>(k), true);
    for (int j = 0; j < k; ++j) {
        out.sets[static_cast<size_t>(j)].name = k > 1 ? names[static_cast<size_t>(j)] : std::string();
    }
    int start = r;
    int previous = -1;
    // The second condition keeps the whole group of k lines inside the grid; a table cut off in
    // the middle of a plate row ends before that row.
    while (previous + 1 < dims.rows && start + k - 1 < rows) {
        // The plate row of this line. A layout that lists only some rows
        // (A, G, M, ...) is read in place when the letters only ever rise.
        const int p = rowIndexOfLetter(text::trimView(cellAt(grid, start, letterColumn)), previous, dims.rows);
        // Accepts the next row or a later one still on the plate. After row A (0) the letter G
        // gives 6 and is taken as a gap, while a repeated letter, an earlier one or -1 ends the
        // table.
        if (p != previous + 1 && !(p > previous + 1 && p < dims.rows)) {
            break;
        }
        const std::string expected = rowLetters(static_cast<double>(p));
        // The loop starts at the second line of the group, since the first has been identified by
        // its letter. A single deviating line rejects the whole group, so no data set gets a line
        // that belongs to another.
        bool structure = true;
        for (int j = 1; j < k && structure; ++j) {
            const int l = start + j;
            std::string letter = upperTrim(grid, l, letterColumn);
            structure = letterOnEveryLine ? letter == expected : letter.empty();
            if (structure) {
                structure = text::trim(cellAt(grid, l, nameColumn)) == names[static_cast<size_t>(j)];
            }
        }
        if (!structure) {
            break;
        }
        bool anyOpen = false;
        for (int j = 0; j < k; ++j) {
            auto& set = out.sets[static_cast<size_t>(j)];
            if (open[static_cast<size_t>(j)] && dataLineHasValues(grid, start + j, h)) {
                set.lines.push_back(start + j);
                set.plateRows.push_back(p);
            } else {
                open[static_cast<size_t>(j)] = false;
            }
            anyOpen = anyOpen || open[static_cast<size_t>(j)];
        }
        // A group in which no set could be read does not move lastLine, so the region of the
        // blocks ends at the last plate row with readings.
        if (!anyOpen) {
            break;
        }
        out.sparse = out.sparse || p != previous + 1;
        previous = p;
        // Covers the whole group, including lines of sets that are already closed, because the
        // blocks of a stack share one region.
        out.lastLine = start + k - 1;
        start += k;
    }
    return out;
}

// Common reader for matrices whose lines are already known. It fills format, shape, values, flags
// and the comma note, and leaves region, confidence and label to the caller.
DetectedBlock blockOfLines(const RawGrid& grid, const Header& h, const std::vector<int>& lines,
                          const std::vector<int>& plateRows, bool& usedToken)
{
    const PlateFormat format = formatOfWidth(h.width);
    const PlateDimensions dims = plateDimensions(format);
    std::vector<std::string_view> cells;
    for (int line : lines) {
        for (int q = 0; q < h.width; ++q) {
            cells.push_back(cellAt(grid, line, h.first + q));
        }
    }
    // The decimal sign is decided once from all cells together, so that an ambiguous cell is read
    // like its neighbours and not by itself. The views point into the grid, which must stay
    // unchanged meanwhile.
    const bool comma = detectDecimalComma(cells);
    DetectedBlock block;
    block.format = format;
    block.shape = "matrix";
    block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int p = plateRows[i];
        if (p < 0 || p >= dims.rows) {
            continue;
        }
        for (int q = 0; q < dims.cols && q < h.width; ++q) {
            const std::string& raw = cellAt(grid, lines[i], h.first + q);
            ParsedCell parsed = parseExtended(raw, comma, usedToken);
            // Wells are numbered row by row: B3 on a 96-well plate is 1 * 12 + 2 = 14. Columns
            // outside the table keep the empty value assigned above.
            const int well = p * dims.cols + q;
            block.values[static_cast<size_t>(well)] = parsed.value;
            addFlag(block, well, parsed, raw);
        }
    }
    if (comma) {
        block.notes.push_back(kDecimalCommaNote);
    }
    return block;
}

// Turns the data sets into blocks and skips those without a single number. plateRows is a result
// too: the most plate rows held by one of the blocks, which replaceIfBetter weighs against the
// standard reading.
std::vector<DetectedBlock> letteredBlocks(const RawGrid& grid, const Header& h, const MatrixRead& read, int& plateRows)
{
    std::vector<DetectedBlock> blocks;
    plateRows = 0;
    const PlateFormat format = formatOfWidth(h.width);
    const PlateDimensions dims = plateDimensions(format);
    const bool stacked = read.sets.size() > 1;
    int c0 = read.letterColumn;
    int c1 = h.first + h.width - 1;
    // The name column can stand right of the numbers or between them and the letters, so the
    // region is widened on whichever side needs it.
    if (stacked) {
        c0 = std::min(c0, read.nameColumn);
        c1 = std::max(c1, read.nameColumn);
    }
    for (const auto& set : read.sets) {
        if (set.lines.empty()) {
            continue;
        }
        bool usedToken = false;
        DetectedBlock block = blockOfLines(grid, h, set.lines, set.plateRows, usedToken);
        if (std::none_of(block.values.begin(), block.values.end(), [](const auto& v) { return v.has_value(); })) {
            continue;
        }
        // A sparse layout counts as a full plate, because its unlisted rows are blank and not
        // lost. Otherwise, a sheet listing rows A, G and M would score 3 rows and lose to a
        // shorter standard match.
        plateRows = std::max(plateRows, read.sparse ? dims.rows : static_cast<int>(set.lines.size()));
        const int found = read.sparse ? dims.rows : static_cast<int>(set.lines.size());
        if (read.sparse) {
            std::string letters;
            for (int p : set.plateRows) {
                letters += (letters.empty() ? "" : ", ") + rowLetters(p);
            }
            block.notes.push_back("Sparse layout: only rows " + letters + " are listed; the other rows are blank.");
        } else if (found < dims.rows) {
            block.notes.push_back("Partial match: found " + std::to_string(found) + " of " + std::to_string(dims.rows) +
                                  " rows.");
        }
        if (stacked) {
            block.label = set.name;
            block.notes.push_back("Stacked result rows: each plate row spans " + std::to_string(read.sets.size()) +
                                  " lines, and this block is the data set named \"" + set.name + "\".");
        }
        if (h.width <= 4) {
            block.notes.push_back("Small labelled matrix: a header of " + std::to_string(h.width) +
                                  " column numbers over rows A to " + rowLetters(dims.rows - 1) + " read as a " +
                                  std::to_string(format) + "-well plate.");
        }
        if (usedToken) {
            block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) "
                                  "were read as non-numeric wells.");
        }
        // The first two weights shrink with the share of rows found: 4 of 8 rows give 0.2 + 0.125
        // = 0.325 before the part for filled wells, where a full plate has 0.65.
        const double f = static_cast<double>(found) / dims.rows;
        block.confidence = clamp01(0.4 * f + 0.25 * f + 0.2 * filledOf(block.values));
        block.region = {h.row, read.lastLine, c0, c1};
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// The SoftMax Pro "Plate:" line governing a header: the nearest such line
// above it, with no end marker in between.
std::optional<int> softmaxPlateLine(const RawGrid& grid, int headerRow)
{
    // Looks back at most 60 lines in the first column. Meeting the end marker first means that the
    // header lies outside the section, so an earlier "Plate:" line does not govern it.
    for (int r = headerRow - 1; r >= 0 && r >= headerRow - 60; --r) {
        std::string_view first = text::trimView(cellAt(grid, r, 0));
        if (text::startsWith(text::toLower(first), "plate:")) {
            return r;
        }
        if (text::startsWith(first, "~End")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Both column bounds are included, and cells with nothing but white space count as blank.
bool lineBlankAcross(const RawGrid& grid, int r, int c0, int c1)
{
    for (int c = c0; c <= c1; ++c) {
        if (!text::trimView(cellAt(grid, r, c)).empty()) {
            return false;
        }
    }
    return true;
}

// SoftMax Pro plate sections: one line per plate row, no row letters, under a
// header of column numbers; kinetic and spectrum plates repeat the section
// once per time point or wavelength, with that lead and the temperature
// standing left of the first plate row.
std::vector<DetectedBlock> letterlessBlocks(const RawGrid& grid, const Header& h, int plateLine)
{
    // Without row letters the position alone gives the plate row, so a frame is accepted only when
    // all lines of the plate are there. Frames are collected first and turned into blocks
    // afterwards, because whether they form a series depends on all of them.
    std::vector<DetectedBlock> blocks;
    const int rows = static_cast<int>(grid.size());
    const PlateFormat format = formatOfWidth(h.width);
    const PlateDimensions dims = plateDimensions(format);
    // The "Plate:" line is read by fixed columns: 1 holds the name, 4 the read type and 15 the
    // wavelength.
    const std::string readType = text::toLower(text::trimView(cellAt(grid, plateLine, 4)));
    const std::string plateName = text::trim(cellAt(grid, plateLine, 1));
    std::optional<double> plateWavelength;
    {
        std::string_view w = text::trimView(cellAt(grid, plateLine, 15));
        // A cell that does not parse as one number from 200 to 1000 leaves the plate without a
        // wavelength of its own.
        if (auto v = parseNumberText(w); v && *v >= 200 && *v <= 1000) {
            plateWavelength = v;
        }
    }
    // The temperature column is the one whose header names it (sections side
    // by side share the first one); the time or wavelength stands left of it.
    int tempColumn = h.first - 1;
    // Searched from the numbers leftwards, so the nearest such column wins. When no header names
    // it, the column directly left of the numbers is used; headersOf accepts no header in column
    // 0, so that column exists.
    for (int c = h.first - 1; c >= 0; --c) {
        if (text::toLower(cellAt(grid, h.row, c)).find("temperature") != std::string::npos) {
            tempColumn = c;
            break;
        }
    }
    // Becomes -1 when the temperature stands in the first column, which is why later uses test for
    // a negative column.
    const int leadColumn = tempColumn - 1;
    // One frame of the section: its first line and what stands left of that line. For a kinetic
    // read the lead is a time in seconds, otherwise it is the plain number.
    struct Group {
        int start;
        std::optional<double> lead;
        std::optional<double> temperature;
    };
    std::vector<Group> groups;
    int line = h.row + 1;
    while (line + dims.rows - 1 < rows) {
        // Kinetic and spectrum sections put one blank line between frames.
        if (!groups.empty() && lineBlankAcross(grid, line, std::max(leadColumn, 0), h.first + h.width - 1)) {
            ++line;
            // The skipped blank line has moved the window down by one, so the bound from the loop
            // condition has to be tested again before the frame is read.
            if (line + dims.rows - 1 >= rows) {
                break;
            }
        }
        bool ok = true;
        bool anyNumber = false;
        for (int p = 0; p < dims.rows && ok; ++p) {
            const int l = line + p;
            // Blank cells pass as possible readings, so a wholly blank line has to be refused
            // separately; otherwise the gap below a table could be read as a plate.
            ok = dataLineHasValues(grid, l, h) && !lineBlankAcross(grid, l, h.first, h.first + h.width - 1);
            if (ok && p > 0) {
                // A time or temperature belongs on the first line of a frame. If one appears
                // further down, another frame begins there and these lines do not form one plate.
                ok = text::trimView(cellAt(grid, l, tempColumn)).empty() &&
                     (leadColumn < 0 || text::trimView(cellAt(grid, l, leadColumn)).empty());
            }
            for (int q = 0; q < h.width && ok && !anyNumber; ++q) {
                anyNumber = isNumberCell(cellAt(grid, l, h.first + q));
            }
        }
        // At least one true number is needed, so a frame of nothing but reader words ends the
        // section.
        if (!ok || !anyNumber) {
            break;
        }
        Group g{line, std::nullopt, std::nullopt};
        g.temperature = parseCellValue(cellAt(grid, line, tempColumn)).value;
        if (leadColumn >= 0) {
            const std::string& lead = cellAt(grid, line, leadColumn);
            // Time labels are converted to seconds, while the lead of a spectrum is already the
            // number wanted.
            g.lead = readType == "kinetic" ? parseTimeLabel(lead) : parseCellValue(lead).value;
        }
        if (!groups.empty() && groups.front().lead && !g.lead) {
            break; // the next section, not another frame
        }
        groups.push_back(g);
        line += dims.rows;
    }
    if (groups.empty()) {
        return blocks;
    }
    // One frame, or frames of which some lack a lead, cannot be placed in time or wavelength. They
    // do not count as a series, and the loop below then makes a block of the first frame alone.
    const bool series = groups.size() >= 2 && std::all_of(groups.begin(), groups.end(), [](const Group& g) { return g.lead.has_value(); });
    const bool kinetic = series && readType == "kinetic";
    const bool spectrum = series && readType == "spectrum";
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        std::vector<int> lines;
        std::vector<int> plateRows;
        for (int p = 0; p < dims.rows; ++p) {
            lines.push_back(g.start + p);
            plateRows.push_back(p);
        }
        bool usedToken = false;
        DetectedBlock block = blockOfLines(grid, h, lines, plateRows, usedToken);
        // A section beside the first one leaves the shared lead columns to it.
        const bool firstSection = tempColumn == h.first - 1;
        const int c0 = firstSection ? std::max(series ? leadColumn : tempColumn, 0) : h.first - 1;
        // The first frame takes the header row into its region and the later ones start at their
        // own first line, so the header is covered once.
        block.region = {gi == 0 ? h.row : g.start, g.start + dims.rows - 1, c0, h.first + h.width - 1};
        block.confidence = clamp01(0.4 + 0.25 + 0.2 * filledOf(block.values));
        if (!plateName.empty()) {
            block.label = plateName;
            if (!firstSection) {
                // Counts the header cells reading "1" to the left, since each starts another
                // section: with one run of 1 to 12 before this one, the number becomes 2.
                int section = 1;
                for (int c = 0; c < h.first; ++c) {
                    section += text::trimView(cellAt(grid, h.row, c)) == "1" ? 1 : 0;
                }
                *block.label += " (section " + std::to_string(section) + ")";
            }
        }
        // The frame's temperature was parsed before the decimal sign was known. When the readings
        // turned out to use commas, the cell is parsed again with that setting, so that "37,1" is
        // not misread.
        block.temperatureC = hasNote(block, kDecimalCommaNote)
                                 ? parseCellValue(cellAt(grid, g.start, tempColumn), {true}).value
                                 : g.temperature;
        if (kinetic) {
            block.shape = "kinetic";
            block.timeSeconds = g.lead;
            block.wavelengthNm = plateWavelength;
        } else if (spectrum) {
            block.shape = "spectrum";
            block.wavelengthNm = g.lead;
        } else {
            block.wavelengthNm = plateWavelength;
        }
        block.notes.push_back("SoftMax Pro plate section read without row letters: one line per plate row under the "
                              "column numbers, after the \"Plate:\" line.");
        if (usedToken) {
            block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) "
                                  "were read as non-numeric wells.");
        }
        blocks.push_back(std::move(block));
        if (!series) {
            break;
        }
    }
    return blocks;
}

// The smallest rectangle around all the blocks. The list must not be empty; replaceIfBetter
// returns before this call when it is.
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
    // Reads the count back from the note: "Partial match: found 5 of 8 rows." gives 5, as atoi
    // stops at the blank. letteredBlocks writes the same wording, so the two have to change
    // together.
    for (const auto& note : block.notes) {
        static const std::string prefix = "Partial match: found ";
        if (text::startsWith(note, prefix)) {
            return std::atoi(note.c_str() + prefix.size());
        }
    }
    return plateDimensions(block.format).rows;
}

bool isIsland(const DetectedBlock& b)
{
    return hasNote(b, kIslandNote);
}

// A spectrum frame whose lead is no wavelength at all.
bool isImplausibleSpectrum(const DetectedBlock& b)
{
    // A lead such as 37.2 is more likely a temperature, and 12 a cycle or a count, while 450
    // passes. The range is tested first, so the cast to a whole number is made only for values it
    // can hold.
    if (b.shape != "spectrum" || !b.wavelengthNm) {
        return false;
    }
    const double nm = *b.wavelengthNm;
    return nm < 200 || nm > 1000 || nm != static_cast<double>(static_cast<long long>(nm));
}

// Puts the candidate blocks in place of the standard blocks they overlap,
// when those are only bare islands or matrices holding fewer plate rows.
bool replaceIfBetter(const RawGrid& grid, std::vector<DetectedBlock>& blocks, std::vector<DetectedBlock> candidate,
                     int plateRows, bool lettered)
{
    // All or nothing: the overlapping blocks are first collected, and a single one that must stay
    // makes the function return with the list unchanged. The result tells the caller whether the
    // header has been served.
    if (candidate.empty()) {
        return false;
    }
    const Region u = unionOf(candidate);
    std::vector<size_t> overlapping;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!regionsOverlap(blocks[i].region, u)) {
            continue;
        }
        const auto& b = blocks[i];
        // Only a lettered candidate may displace such frames, as its row letters are evidence that
        // the lines are plate rows.
        if (lettered && isImplausibleSpectrum(b)) {
            overlapping.push_back(i); // frames read on past the end of their table
            continue;
        }
        // Series, lists and a region chosen by hand keep their place whatever the candidate
        // offers.
        if (b.shape != "matrix" || hasNote(b, "Manually selected region — the automatic detector was overridden.")) {
            return false;
        }
        // A tie goes to the standard block: with 8 rows on both sides it stays, and with 5 against
        // 8 it is replaced. Bare islands give way without this comparison.
        if (!isIsland(b) && standardRows(b) >= plateRows) {
            return false;
        }
        overlapping.push_back(i);
    }
    // Erased from the back, so that the indices still to come stay valid.
    for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) {
        blocks.erase(blocks.begin() + static_cast<long>(*it));
    }
    for (auto& block : candidate) {
        findLabelAbove(block, grid);
        blocks.push_back(std::move(block));
    }
    return true;
}

std::vector<Header> headersOf(const RawGrid& grid)
{
    std::vector<Header> headers;
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        const auto& row = grid[static_cast<size_t>(r)];
        const int n = static_cast<int>(row.storedSize()); // a blank cell starts no header
        int i = 0;
        while (i < n) {
            int run = 0;
            // A run has to start at 1 and rise by one. It ends where the numbers start again, so
            // "1 2 3 1 2 3" gives two runs, as for plates printed side by side.
            while (i + run < n && isDecimalOf(text::trimView(row[static_cast<size_t>(i + run)]), run + 1)) {
                ++run;
            }
            // Column 0 cannot start a header, because the row letters or the lead columns need
            // room on its left.
            if (run >= 3 && i > 0) {
                // Widest first, so the largest plate that fits gets the first try. A run of 1 to
                // 12 is offered as 12, 8 and 6, but not as 4 or 3.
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

// Runs of well labels along a row that has a row below it: where every
// reader of tables under a header of well labels starts.
struct LabelRowRun {
    int row = 0;
    int first = 0;
    int last = 0;
};

// Returns runs of any length, a single label included, in reading order; the callers apply
// minimumRun themselves.
std::vector<LabelRowRun> horizontalLabelRuns(const RawGrid& grid, const LabelCells& labels)
{
    std::vector<LabelRowRun> runs;
    const int rows = static_cast<int>(grid.size());
    // Stops before the last row, so callers can read the row below a run without a check of their
    // own.
    for (int r = 0; r + 1 < rows; ++r) {
        if (!labels.rowHasAny(r)) {
            continue;
        }
        const int n = static_cast<int>(grid[static_cast<size_t>(r)].size());
        int i = 0;
        while (i < n) {
            if (!labels.at(r, i)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < n && labels.at(r, end)) {
                ++end;
            }
            runs.push_back({r, i, end - 1});
            i = end;
        }
    }
    return runs;
}

// Tries three layouts for each header in turn: letters directly left of the numbers, letters two
// columns left with names between, and plate sections without letters. The first that matches
// supplies the candidate.
void extendMatrices(const RawGrid& grid, std::vector<DetectedBlock>& blocks)
{
    std::pair<int, int> done{-1, -1}; // header (row, column) already served
    for (const Header& h : headersOf(grid)) {
        if (blocks.size() >= maxDetectedBlocks) {
            return;
        }
        // Once a header has given blocks, the narrower widths of the same run are skipped; they
        // would read part of the same plate again.
        if (done == std::make_pair(h.row, h.first)) {
            continue;
        }
        const PlateDimensions dims = plateDimensions(formatOfWidth(h.width));
        std::vector<DetectedBlock> candidate;
        int plateRows = 0;
        // Letters left of the numbers; data sets named in a trailing column.
        MatrixRead read = readLettered(grid, h, h.first - 1, h.first + h.width, false);
        // Tried only when the first layout found no row A and the cell left of the first reading
        // is no value, as that is where the data set's name would stand.
        if (read.sets.empty() && h.first >= 2 && isValueCell(cellAt(grid, h.row + 1, h.first - 1)) == false) {
            // Letters two columns left, data sets named just left of the numbers.
            read = readLettered(grid, h, h.first - 2, h.first - 1, true);
        }
        if (!read.sets.empty()) {
            candidate = letteredBlocks(grid, h, read, plateRows);
            // A header of three or four numbers is weak evidence by itself, so these small plates
            // must show all their rows.
            if (h.width <= 4 && plateRows < dims.rows) {
                candidate.clear();
            }
        } else if (auto plateLine = softmaxPlateLine(grid, h.row)) {
            candidate = letterlessBlocks(grid, h, *plateLine);
            // letterlessBlocks accepts whole frames only, so any block it returns holds all rows
            // of its format.
            plateRows = candidate.empty() ? 0 : dims.rows;
        }
        if (replaceIfBetter(grid, blocks, std::move(candidate), plateRows, !read.sets.empty())) {
            done = {h.row, h.first};
        }
    }
}

// SoftMax Pro "TimeFormat" plate sections: a header of well labels with a
// single line of readings under it (the standard rows need two frames).
void extendSingleFrames(const RawGrid& grid, const LabelCells& labels, std::vector<DetectedBlock>& blocks)
{
    for (const LabelRowRun& run : horizontalLabelRuns(grid, labels)) {
        const int r = run.row;
        const int first = run.first;
        const int last = run.last;
        const auto& row = grid[static_cast<size_t>(r)];
        // The column left of the labels belongs to the region and may hold the temperature, so a
        // run starting in column 0 is not used.
        if (last - first + 1 < minimumRun || first == 0) {
            continue;
        }
        const auto plateLine = softmaxPlateLine(grid, r);
        if (!plateLine) {
            continue;
        }
        const Region region{r, r + 1, first - 1, last};
        // This rule fills gaps only: any block that already touches the two lines keeps them.
        if (std::any_of(blocks.begin(), blocks.end(), [&](const DetectedBlock& b) { return regionsOverlap(b.region, region); })) {
            continue;
        }
        bool values = true;
        bool anyNumber = false;
        std::vector<std::string_view> cells;
        for (int c = first; c <= last && values; ++c) {
            values = isExtendedValueCell(cellAt(grid, r + 1, c));
            anyNumber = anyNumber || isNumberCell(cellAt(grid, r + 1, c));
            cells.push_back(cellAt(grid, r + 1, c));
        }
        // The loop above stops at the first cell that is no reading, so cells may be incomplete
        // here; in that case it is dropped unused.
        if (!values || !anyNumber) {
            continue;
        }
        const PlateFormat format = formatOfWellLabels(row, first, last);
        const bool comma = detectDecimalComma(cells);
        DetectedBlock block;
        block.format = format;
        block.shape = "matrix";
        block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
        bool usedToken = false;
        int mapped = 0;
        for (int c = first; c <= last; ++c) {
            int well = 0;
            try {
                // labelToIndex throws for a label that does not exist on the chosen plate. Such a
                // column is left out and not counted in mapped, which lowers the confidence below.
                well = labelToIndex(text::trimView(row[static_cast<size_t>(c)]), format);
            } catch (const Error&) {
                continue;
            }
            ++mapped;
            const std::string& raw = cellAt(grid, r + 1, c);
            ParsedCell parsed = parseExtended(raw, comma, usedToken);
            block.values[static_cast<size_t>(well)] = parsed.value;
            addFlag(block, well, parsed, raw);
        }
        block.region = region;
        // The middle part grows with the share of the plate that the header covers: 48 labels on a
        // 96-well plate add 0.25 * 0.5 = 0.125.
        block.confidence = clamp01(0.4 + 0.25 * clamp01(static_cast<double>(mapped) / wellCount(format)) +
                                   0.2 * filledOf(block.values));
        if (comma) {
            block.notes.push_back(kDecimalCommaNote);
        }
        if (const std::string name = text::trim(cellAt(grid, *plateLine, 1)); !name.empty()) {
            block.label = name;
        }
        if (text::toLower(cellAt(grid, r, first - 1)).find("temperature") != std::string::npos) {
            block.temperatureC = parseCellValue(cellAt(grid, r + 1, first - 1), {comma}).value;
        }
        block.notes.push_back("SoftMax Pro plate section with a single line of readings under a header of well "
                              "labels, read as one plate.");
        if (usedToken) {
            block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) "
                                  "were read as non-numeric wells.");
        }
        findLabelAbove(block, grid);
        blocks.push_back(std::move(block));
    }
}

// ---- Kinetic and amplification tables ----------------------------------------

bool mentionsTemperature(std::string_view header)
{
    // Three tests: the word "temp", a UTF-8 degree sign before "c", or a "t" followed directly by
    // a non-ASCII byte. The literal is split before its "c" because that letter is a hex digit and
    // would otherwise be read as part of the escape.
    const std::string lower = text::toLower(text::trimView(header));
    // "Temp. [°C]", "Temperature(°C)", and Gen5's "T° 450" in whatever
    // encoding the degree sign survived ("T∞ 600", "T\uFFFD 420").
    return lower.find("temp") != std::string::npos || lower.find("\xc2\xb0" "c") != std::string::npos ||
           (lower.size() >= 2 && lower[0] == 't' && static_cast<unsigned char>(lower[1]) >= 0x80);
}

// Seconds of a time column's cell: a time label, or a number in the unit the
// column header names ("Time [s]", "Time [ms]", "Time [min]", "Time [h]").
// "1 h 3 min 20 s", "0 h", "45 min": numbers each followed by its unit.
std::optional<double> hoursMinutesSeconds(std::string_view s)
{
    // Adds up the parts in seconds: "1 h 3 min 20 s" gives 3600 + 180 + 20 = 3800. The unit must
    // match in full, apart from case.
    s = text::trimView(s);
    double total = 0;
    bool any = false;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        if (i == s.size()) {
            break;
        }
        size_t j = i;
        while (j < s.size() && (text::isDigit(s[j]) || s[j] == '.')) {
            ++j;
        }
        auto number = parseNumberText(s.substr(i, j - i));
        if (!number) {
            return std::nullopt;
        }
        while (j < s.size() && s[j] == ' ') {
            ++j;
        }
        size_t k = j;
        while (k < s.size() && text::isAsciiLetter(s[k])) {
            ++k;
        }
        const std::string unit = text::toLower(s.substr(j, k - j));
        if (unit == "h") {
            total += *number * 3600;
        } else if (unit == "min") {
            total += *number * 60;
        } else if (unit == "s" || unit == "sec") {
            total += *number;
        } else {
            // A number without a known unit rejects the whole text, not just that part. A bare
            // "45" therefore gives nothing here, and timeOfCell falls back on the unit in the
            // column header.
            return std::nullopt;
        }
        any = true;
        i = k;
    }
    return any ? std::optional<double>(total) : std::nullopt;
}

// Tries the cell's own notation first and uses the header last, so a cell that states its unit is
// not scaled again by the header's.
std::optional<double> timeOfCell(const std::string& cell, std::string_view header)
{
    if (auto t = parseTimeLabel(cell)) {
        return t;
    }
    if (auto t = hoursMinutesSeconds(cell)) {
        return t;
    }
    const std::string lower = text::toLower(text::trimView(header));
    if (!text::startsWith(lower, "time")) {
        return std::nullopt;
    }
    auto v = parseCellValue(cell).value;
    if (!v) {
        return std::nullopt;
    }
    // Without a unit in brackets the number is taken as seconds. Under "Time [min]" a cell of 1.5
    // becomes 90, and under "Time [ms]" a cell of 500 becomes 0.5.
    double scale = 1;
    if (lower.find("[ms]") != std::string::npos) {
        scale = 0.001;
    } else if (lower.find("[min]") != std::string::npos) {
        scale = 60;
    } else if (lower.find("[h]") != std::string::npos) {
        scale = 3600;
    }
    return *v * scale;
}

// Needed whenever a wavelength is dropped or replaced, because wavelengthFromNote would otherwise
// still find the old number in the notes.
void removeWavelengthNotes(DetectedBlock& block)
{
    block.notes.erase(std::remove_if(block.notes.begin(), block.notes.end(),
                                     [](const std::string& n) { return text::startsWith(n, kWavelengthNotePrefix); }),
                      block.notes.end());
}

// Kinetic tables with a time column and a temperature column before the well
// labels ("Time", "T° 450", A1, A2, ...): one kinetic frame per line, also
// where the temperature cells are blank.
void extendTimeTemperatureTables(const RawGrid& grid, const LabelCells& labels, std::vector<DetectedBlock>& blocks)
{
    const int rows = static_cast<int>(grid.size());
    for (const LabelRowRun& run : horizontalLabelRuns(grid, labels)) {
        const int r = run.row;
        const int first = run.first;
        const int last = run.last;
        const auto& row = grid[static_cast<size_t>(r)];
        // lead is the temperature column and lead - 1 the time column, so at least two columns
        // must stand before the first label.
        const int lead = first - 1;
        if (last - first + 1 < minimumRun || lead < 1) {
            continue;
        }
        const std::string leadHeader = text::trim(row[static_cast<size_t>(lead)]);
        const std::string timeHeader = text::trim(row[static_cast<size_t>(lead - 1)]);
        if (!mentionsTemperature(leadHeader) || !text::startsWith(text::toLower(timeHeader), "time")) {
            continue;
        }
        // The first frame's time may be left blank for zero (Gen5
        // workbooks show 0:00:00 as an empty cell).
        const bool blankStart = r + 2 < rows && text::trimView(cellAt(grid, r + 1, lead - 1)).empty() &&
                                parseCellValue(cellAt(grid, r + 1, lead)).value &&
                                timeOfCell(cellAt(grid, r + 2, lead - 1), timeHeader);
        // Gives 0 seconds for a blank first time, which is accepted only if that line has a
        // temperature and the line below it a readable time; otherwise a blank line under the
        // header could pass for a frame.
        auto frameTime = [&](int fr) -> std::optional<double> {
            if (blankStart && fr == r + 1) {
                return 0.0;
            }
            return timeOfCell(cellAt(grid, fr, lead - 1), timeHeader);
        };
        std::vector<int> frames;
        // The first line without a readable time ends the table.
        for (int fr = r + 1; fr < rows && frameTime(fr); ++fr) {
            frames.push_back(fr);
        }
        // One timed line is no time course, so the standard reading of it is left as it is.
        if (frames.size() < 2) {
            continue;
        }
        const Region table{r + 1, frames.back(), lead - 1, last};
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
                                                b.region.c1 == last && b.region.r0 > r);
                                    }),
                     blocks.end());
        int maxRow = 0;
        int maxCol = 0;
        std::vector<std::pair<int, int>> mapped;
        for (int c = first; c <= last; ++c) {
            // Each column of the run was classified by matchWellLabel on the same trimmed text, so
            // the result holds a value here. Rows count from 0 and columns from 1, so H12 gives 7
            // and 12, still a 96-well plate, while A13 makes it 384.
            auto parts = matchWellLabel(text::trimView(row[static_cast<size_t>(c)]));
            maxRow = std::max(maxRow, parts->row);
            maxCol = std::max(maxCol, parts->column);
        }
        const PlateFormat format = (maxRow <= 7 && maxCol <= 12) ? 96 : 384;
        for (int c = first; c <= last; ++c) {
            try {
                mapped.emplace_back(c, labelToIndex(text::trimView(row[static_cast<size_t>(c)]), format));
            } catch (const Error&) {
            }
        }
        // The label and wavelength above the table hold for every frame;
        // they are looked for once.
        DetectedBlock above;
        // A stand-alone block on the first frame's line, made only to run the two searches. They
        // begin one line higher, at the header row, so the readings of earlier frames cannot be
        // mistaken for a title or a wavelength.
        above.region = {r + 1, r + 1, lead - 1, last};
        findLabelAbove(above, grid);
        {
            std::vector<DetectedBlock> probe{std::move(above)};
            extendWavelengths(grid, probe);
            above = std::move(probe.front());
        }
        for (int fr : frames) {
            // The limit is tested before each frame: those already added stay, and the rest of the
            // table is left out.
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            std::vector<std::string_view> cells;
            for (int c = first; c <= last; ++c) {
                cells.push_back(cellAt(grid, fr, c));
            }
            const bool comma = detectDecimalComma(cells);
            DetectedBlock block;
            block.format = format;
            block.shape = "kinetic";
            block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
            bool usedToken = false;
            for (const auto& [c, well] : mapped) {
                const std::string& raw = cellAt(grid, fr, c);
                ParsedCell parsed = parseExtended(raw, comma, usedToken);
                block.values[static_cast<size_t>(well)] = parsed.value;
                addFlag(block, well, parsed, raw);
            }
            if (std::all_of(cells.begin(), cells.end(), [](std::string_view c) { return text::trimView(c).empty(); })) {
                continue; // a time the reader padded the table with, without readings
            }
            block.region = {fr, fr, lead - 1, last};
            block.confidence = clamp01(0.4 + 0.25 * clamp01(static_cast<double>(mapped.size()) / wellCount(format)) +
                                       0.2 * filledOf(block.values));
            if (comma) {
                block.notes.push_back(kDecimalCommaNote);
            }
            block.timeSeconds = frameTime(fr);
            block.temperatureC = parseCellValue(cellAt(grid, fr, lead), {comma}).value;
            // The prefix keeps extendWavelengths from searching again above each frame, where it
            // would meet the lines of earlier frames.
            block.notes.push_back(kTimeTemperatureNote + timeHeader + "\" column and the temperature from the \"" +
                                  leadHeader + "\" column beside it.");
            if (usedToken) {
                block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or "
                                      "None) were read as non-numeric wells.");
            }
            // Label, wavelength and notes found above the table are copied to each frame; the
            // column header below only fills what is still missing.
            block.label = above.label;
            block.wavelengthNm = above.wavelengthNm;
            block.notes.insert(block.notes.end(), above.notes.begin(), above.notes.end());
            // Gen5 names the read after the degree sign ("T° 450",
            // "T° LUM_1:Lum").
            const bool degreePrefix =
                leadHeader.size() >= 2 && (leadHeader[0] == 'T' || leadHeader[0] == 't') &&
                static_cast<unsigned char>(leadHeader[1]) >= 0x80;
            // The read's name is what follows the first blank after a degree-style prefix. "T°
            // 450" gives the label "450" and, if no wavelength was found above, also 450 nm; a
            // longer name such as "LUM_1:Lum" gives a label only.
            const size_t space = leadHeader.find(' ');
            std::string_view readName = degreePrefix && space != std::string::npos
                                            ? text::trimView(std::string_view(leadHeader).substr(space))
                                            : std::string_view();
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

// Tables under a header of well labels that the standard rows do not read:
// one named read per line (Gen5's "Well" tables: "GFP 30:485,530", ...), or
// kinetic frames whose time column is named on an annotation line under the
// header (BMG: "Content", "Group" and "Time [s]" lines before the readings,
// each line named by its channel).
void extendNamedRowTables(const RawGrid& grid, const LabelCells& labels, std::vector<DetectedBlock>& blocks)
{
    const int rows = static_cast<int>(grid.size());
    for (const LabelRowRun& run : horizontalLabelRuns(grid, labels)) {
        const int r = run.row;
        const int first = run.first;
        const int last = run.last;
        const auto& row = grid[static_cast<size_t>(r)];
        const int lead = first - 1;
        if (last - first + 1 < minimumRun || lead < 0) {
            continue;
        }
        // Tells whether the cells under the labels could all be readings. anyFilled is complete
        // only when the result is true, as the scan stops at the first cell that does not fit.
        auto runValues = [&](int fr, bool& anyFilled) {
            anyFilled = false;
            for (int c = first; c <= last; ++c) {
                const std::string& cell = cellAt(grid, fr, c);
                if (!isExtendedValueCell(cell)) {
                    return false;
                }
                anyFilled = anyFilled || !text::trimView(cell).empty();
            }
            return true;
        };
        // Annotation lines directly under the header.
        int fr = r + 1;
        std::string timeHeader;
        // Skips at most four lines that hold text under the labels. If one of them starts with
        // "time" in the lead column, it names the unit for the bare numbers further down.
        for (int k = 0; k < 4 && fr < rows; ++k, ++fr) {
            bool filled = false;
            if (runValues(fr, filled)) {
                break;
            }
            const std::string leadText = text::trim(cellAt(grid, fr, lead));
            if (text::startsWith(text::toLower(leadText), "time")) {
                timeHeader = leadText;
            }
        }
        struct Line {
            int row;
            std::optional<double> time;
            std::string name;
        };
        std::vector<Line> lines;
        bool named = false;
        bool timed = false;
        for (; fr < rows; ++fr) {
            bool filled = false;
            if (!runValues(fr, filled)) {
                break;
            }
            const std::string leadText = text::trim(cellAt(grid, fr, lead));
            // A line without a lead ends the table when its cells are blank too; with readings it
            // is passed over, since nothing says which read or time it belongs to.
            if (leadText.empty()) {
                if (!filled) {
                    break;
                }
                continue;
            }
            // Without a time header only a cell that reads as a time by itself counts. A bare
            // number then is neither a time nor a name, and it ends the table below.
            std::optional<double> time = timeHeader.empty() ? parseTimeLabel(leadText) : timeOfCell(leadText, timeHeader);
            if (time) {
                timed = true;
            } else if (!isValueCell(leadText)) {
                named = true;
            } else {
                break;
            }
            if (filled) {
                // On a timed line the name stands one column further left, if there is one; on the
                // other lines the lead itself is the name.
                std::string name = time ? (lead > 0 ? text::trim(cellAt(grid, fr, lead - 1)) : std::string()) : leadText;
                lines.push_back({fr, time, std::move(name)});
            }
        }
        // A table is either timed or named, and a mixture is refused. A single named read is
        // enough, but a time course needs two lines.
        if (lines.empty() || (named && timed) || (timed && lines.size() < 2)) {
            continue;
        }
        const Region table{r, lines.back().row, std::max(timed ? lead - 1 : lead, 0), last};
        // Spectrum frames with an impossible wavelength are taken for a misreading of these lines
        // and give way, while any other overlapping block stops the rule. The erase below can
        // therefore remove whatever overlaps.
        if (std::any_of(blocks.begin(), blocks.end(), [&](const DetectedBlock& b) {
                return regionsOverlap(b.region, table) && !isImplausibleSpectrum(b);
            })) {
            continue;
        }
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](const DetectedBlock& b) { return regionsOverlap(b.region, table); }),
                     blocks.end());
        const PlateFormat format = formatOfWellLabels(row, first, last);
        std::vector<std::pair<int, int>> mapped;
        for (int c = first; c <= last; ++c) {
            try {
                mapped.emplace_back(c, labelToIndex(text::trimView(row[static_cast<size_t>(c)]), format));
            } catch (const Error&) {
            }
        }
        for (const Line& line : lines) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            std::vector<std::string_view> cells;
            for (int c = first; c <= last; ++c) {
                cells.push_back(cellAt(grid, line.row, c));
            }
            const bool comma = detectDecimalComma(cells);
            DetectedBlock block;
            block.format = format;
            block.shape = timed ? "kinetic" : "long";
            block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
            bool usedToken = false;
            for (const auto& [c, well] : mapped) {
                const std::string& raw = cellAt(grid, line.row, c);
                ParsedCell parsed = parseExtended(raw, comma, usedToken);
                block.values[static_cast<size_t>(well)] = parsed.value;
                addFlag(block, well, parsed, raw);
            }
            block.region = {line.row, line.row, table.c0, last};
            block.confidence = clamp01(0.4 + 0.25 * clamp01(static_cast<double>(mapped.size()) / wellCount(format)) +
                                       0.2 * filledOf(block.values));
            if (comma) {
                block.notes.push_back(kDecimalCommaNote);
            }
            if (!line.name.empty()) {
                block.label = line.name;
                // The name may carry the wavelength: in "GFP 30:485,530" the three digits after
                // the colon give 485. Because it is set without the "found above" note,
                // extendWavelengths does not overrule it.
                if (auto nm = wavelengthInRow(line.name)) {
                    block.wavelengthNm = nm->nm;
                }
            }
            if (timed) {
                block.timeSeconds = line.time;
                block.notes.push_back("Kinetic table under a header of well labels: the frame time is read from the \"" +
                                      (timeHeader.empty() ? std::string("time") : timeHeader) + "\" column" +
                                      (line.name.empty() ? "." : ", and the line is named by its first column."));
            } else {
                block.notes.push_back("Read table under a header of well labels: each line is one read, named by its "
                                      "first cell.");
            }
            if (usedToken) {
                block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or "
                                      "None) were read as non-numeric wells.");
            }
            blocks.push_back(std::move(block));
        }
    }
}

// SkanIt writes each read as a bare matrix directly under an "Iteration: N"
// line, which the island rule refuses because that line is not blank.
void extendIterationBlocks(const RawGrid& grid, std::vector<DetectedBlock>& blocks)
{
    const int rows = static_cast<int>(grid.size());
    std::optional<WavelengthFind> section; // the "Wavelength:" heading of the current section
    for (int r = 0; r + 1 < rows; ++r) {
        const auto& row = grid[static_cast<size_t>(r)];
        const auto stored = row.stored();
        if (std::any_of(stored.begin(), stored.end(), [](const std::string& c) { return text::containsIgnoreCase(c, "wavelength"); })) {
            // A heading without a readable number clears the previous one, so the wavelength of an
            // earlier section does not carry over to this one.
            section = wavelengthInRow(text::trim(row.joined(" ")));
        }
        int titleColumn = -1;
        int nonBlank = 0;
        for (int c = 0; c < static_cast<int>(stored.size()); ++c) {
            std::string_view cell = text::trimView(row[static_cast<size_t>(c)]);
            if (cell.empty()) {
                continue;
            }
            ++nonBlank;
            if (cell.size() >= 9 && text::equalsIgnoreCase(cell.substr(0, 9), "iteration")) {
                titleColumn = c;
            }
        }
        // The title must be the only filled cell of its line; a table header that mentions
        // iterations has other cells beside it and is passed over.
        if (titleColumn < 0 || nonBlank != 1) {
            continue;
        }
        // Tried from the largest plate down, and the first that fits ends the search. A format too
        // tall for the remaining rows is skipped in favour of a smaller one.
        for (PlateFormat format : {1536, 384, 96, 48, 24, 12, 6}) {
            const PlateDimensions d = plateDimensions(format);
            const Region region{r + 1, r + d.rows, titleColumn, titleColumn + d.cols - 1};
            if (region.r1 >= rows) {
                continue;
            }
            bool values = true;
            long long numbers = 0;
            for (int p = region.r0; p <= region.r1 && values; ++p) {
                for (int q = region.c0; q <= region.c1 && values; ++q) {
                    values = isExtendedValueCell(cellAt(grid, p, q));
                    numbers += isNumberCell(cellAt(grid, p, q)) ? 1 : 0;
                }
            }
            // The first row must be mostly readings, starting at the corner,
            // and nothing may continue to the right or below.
            int firstRowNumbers = 0;
            for (int q = region.c0; q <= region.c1; ++q) {
                firstRowNumbers += isNumberCell(cellAt(grid, region.r0, q)) ? 1 : 0;
            }
            // More than half of the first row must be numbers, so a 12-column plate needs at least
            // 7, and the corner cell must be one of them. The border test that follows stops a
            // small format from being cut out of a larger table.
            const bool firstFull = values && isNumberCell(cellAt(grid, region.r0, region.c0)) && firstRowNumbers * 2 > d.cols;
            bool bordered = firstFull && lineBlankAcross(grid, region.r1 + 1, region.c0, region.c1);
            for (int p = region.r0; p <= region.r1 && bordered; ++p) {
                bordered = text::trimView(cellAt(grid, p, region.c1 + 1)).empty();
            }
            // At least half of all wells must hold numbers: 48 of 96.
            if (!bordered || numbers * 2 < static_cast<long long>(d.rows) * d.cols) {
                continue;
            }
            // The title line is included in the test. An overlap ends the search for this title,
            // as a smaller format would start at the same corner.
            if (std::any_of(blocks.begin(), blocks.end(), [&](const DetectedBlock& b) {
                    return regionsOverlap(b.region, Region{r, region.r1, region.c0, region.c1});
                })) {
                break;
            }
            // blockOfLines takes just the first column and the width from this header. There are
            // no column numbers here, so it is built from the title's position.
            Header h{r, titleColumn, d.cols, d.cols};
            std::vector<int> lines;
            std::vector<int> plateRows;
            for (int p = 0; p < d.rows; ++p) {
                lines.push_back(region.r0 + p);
                plateRows.push_back(p);
            }
            bool usedToken = false;
            DetectedBlock block = blockOfLines(grid, h, lines, plateRows, usedToken);
            block.region = {r, region.r1, region.c0, region.c1};
            block.confidence = clamp01(0.6 + 0.25 * filledOf(block.values));
            block.label = text::trim(cellAt(grid, r, titleColumn));
            block.notes.push_back("Matrix under an \"Iteration\" line: a bare block of readings titled by the line above "
                                  "it.");
            if (usedToken) {
                block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) "
                                      "were read as non-numeric wells.");
            }
            findLabelAbove(block, grid);
            // The section's wavelength is used when the lines directly above gave none. Its note
            // does not start with the "found above" prefix, so extendWavelengths sees a wavelength
            // from another source and keeps it.
            if (!block.wavelengthNm && section) {
                block.wavelengthNm = section->nm;
                block.notes.push_back("Wavelength read from \"" + section->text + "\", the heading of this section.");
            }
            blocks.push_back(std::move(block));
            break;
        }
    }
}

struct LabelColumnRun {
    int column;
    int first;
    int last;
};

// Finds runs of well labels down each column in one pass over the rows. start holds the row where
// a column's open run began, or -1. Runs shorter than minimumRun are dropped.
std::vector<LabelColumnRun> verticalLabelRuns(const RawGrid& grid, const LabelCells& labels)
{
    const int rows = static_cast<int>(grid.size());
    const int width = static_cast<int>(widestRow(grid));
    std::vector<int> start(static_cast<size_t>(width), -1);
    int open = 0; // runs not yet ended
    std::vector<LabelColumnRun> runs;
    // Goes one row past the end, where no cell is a label, so that runs reaching the last row are
    // closed like the others.
    for (int r = 0; r <= rows; ++r) {
        // With no run open and no label in the row there is nothing to do. While a run is open the
        // row must still be scanned, because that is where the run may end.
        if (open == 0 && (r == rows || !labels.rowHasAny(r))) {
            continue; // nothing starts or ends here
        }
        for (int c = 0; c < width; ++c) {
            const bool label = labels.at(r, c);
            int& s0 = start[static_cast<size_t>(c)];
            if (label && s0 < 0) {
                s0 = r;
                ++open;
            } else if (!label && s0 >= 0) {
                if (r - s0 >= minimumRun) {
                    runs.push_back({c, s0, r - 1});
                }
                s0 = -1;
                --open;
            }
        }
    }
    // Runs are recorded in the order in which they end, so they are sorted by column and then from
    // top to bottom.
    std::stable_sort(runs.begin(), runs.end(), [](const LabelColumnRun& a, const LabelColumnRun& b) {
        return a.column != b.column ? a.column < b.column : a.first < b.first;
    });
    return runs;
}

// Kinetic tables laid out the other way round: one line per well (A1, A2,
// ...) and one column per time point, under a "Time" line (Tecan, Victor
// Nivo, Spark). The standard rules read each column as an endpoint list (or
// nothing, when most wells are empty); here each column is a kinetic frame.
void extendWellRowKinetics(const RawGrid& grid, const std::vector<LabelColumnRun>& runs, std::vector<DetectedBlock>& blocks)
{
    const int width = static_cast<int>(widestRow(grid));
    for (const LabelColumnRun& run : runs) {
        // The time line: within four lines above the run, its name in the
        // label column or the one right of it.
        int timeRow = -1;
        int timeColumn = -1;
        int tempRow = -1;
        // Searched upwards and the first match is kept, so the time line nearest to the wells
        // wins. A temperature line within the same four lines is remembered for the frames.
        for (int r = run.first - 1; r >= 0 && r >= run.first - 4; --r) {
            for (int c = run.column; c <= run.column + 1; ++c) {
                const std::string lower = text::toLower(text::trimView(cellAt(grid, r, c)));
                if (timeRow < 0 && text::startsWith(lower, "time")) {
                    timeRow = r;
                    timeColumn = c;
                } else if (tempRow < 0 && mentionsTemperature(lower)) {
                    tempRow = r;
                }
            }
        }
        if (timeRow < 0) {
            continue;
        }
        const std::string timeHeader = text::trim(cellAt(grid, timeRow, timeColumn));
        std::vector<std::pair<int, double>> columns;
        for (int c = timeColumn + 1; c < width; ++c) {
            auto t = timeOfCell(cellAt(grid, timeRow, c), timeHeader);
            if (!t) {
                // Blank time cells are gaps between frames and are skipped, while text that is no
                // time ends the table on its right.
                if (text::trimView(cellAt(grid, timeRow, c)).empty()) {
                    continue;
                }
                break;
            }
            columns.emplace_back(c, *t);
        }
        if (columns.size() < 2) {
            continue;
        }
        const Region table{timeRow, run.last, run.column, columns.back().first};
        // Only endpoint lists of these same lines give way; anything else keeps
        // its place.
        bool clash = false;
        for (const auto& b : blocks) {
            if (!regionsOverlap(b.region, table)) {
                continue;
            }
            // A list of the same wells is a block of shape "long" that ends on the run's last line
            // and does not reach left of the label column. Any other overlapping block makes the
            // rule leave the table alone.
            const bool sameList = b.shape == "long" && b.region.r1 == run.last && std::min(b.region.c0, b.region.c1) >= run.column;
            clash = clash || !sameList;
        }
        if (clash) {
            continue;
        }
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](const DetectedBlock& b) { return regionsOverlap(b.region, table); }),
                     blocks.end());
        int maxRow = 0;
        int maxCol = 0;
        for (int r = run.first; r <= run.last; ++r) {
            auto parts = matchWellLabel(text::trimView(cellAt(grid, r, run.column)));
            maxRow = std::max(maxRow, parts->row);
            maxCol = std::max(maxCol, parts->column);
        }
        const PlateFormat format = (maxRow <= 7 && maxCol <= 12) ? 96 : 384;
        // The read's name: a title line of one cell just above the table
        // ("OD600"), past the cycle line.
        std::string label;
        // Looks at most four lines up, passing over blank lines and a cycle line. The title must
        // be alone on its line and in the first column; any other filled line ends the search
        // without a name.
        for (int r = timeRow - 1; r >= 0 && r >= timeRow - 4 && label.empty(); --r) {
            const auto& line = grid[static_cast<size_t>(r)];
            const std::string first = text::trim(cellAt(grid, r, 0));
            if (text::startsWith(text::toLower(first), "cycle")) {
                continue;
            }
            const long filled = std::count_if(line.begin(), line.end(), [](const std::string& c) { return !text::trimView(c).empty(); });
            if (filled == 1 && !first.empty()) {
                label = first;
            } else if (filled > 0) {
                break;
            }
        }
        for (const auto& [c, seconds] : columns) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            std::vector<std::string_view> cells;
            bool anyFilled = false;
            bool values = true;
            for (int r = run.first; r <= run.last; ++r) {
                cells.push_back(cellAt(grid, r, c));
                anyFilled = anyFilled || !text::trimView(cells.back()).empty();
                values = values && isExtendedValueCell(cellAt(grid, r, c));
            }
            // A time without readings, or a column containing other text, gives no frame; the
            // remaining columns are still read.
            if (!anyFilled || !values) {
                continue;
            }
            const bool comma = detectDecimalComma(cells);
            DetectedBlock block;
            block.format = format;
            block.shape = "kinetic";
            block.values.assign(static_cast<size_t>(wellCount(format)), std::nullopt);
            bool usedToken = false;
            for (int r = run.first; r <= run.last; ++r) {
                int well = 0;
                try {
                    well = labelToIndex(text::trimView(cellAt(grid, r, run.column)), format);
                } catch (const Error&) {
                    continue;
                }
                const std::string& raw = cellAt(grid, r, c);
                ParsedCell parsed = parseExtended(raw, comma, usedToken);
                block.values[static_cast<size_t>(well)] = parsed.value;
                addFlag(block, well, parsed, raw);
            }
            // Reaches from the label column to the frame's own column, so the frames of one table
            // overlap one another. They share the same upper left corner, and the stable sort at
            // the end keeps them in column order.
            block.region = {timeRow, run.last, std::min(run.column, c), std::max(run.column, c)};
            block.confidence = clamp01(0.4 + 0.25 * clamp01(static_cast<double>(run.last - run.first + 1) / wellCount(format)) +
                                       0.2 * filledOf(block.values));
            if (comma) {
                block.notes.push_back(kDecimalCommaNote);
            }
            block.timeSeconds = seconds;
            if (tempRow >= 0) {
                block.temperatureC = parseCellValue(cellAt(grid, tempRow, c)).value;
            }
            // A number or a temperature standing alone above the table is no name for the read.
            if (!label.empty() && !isValueCell(label) && !mentionsTemperature(label)) {
                block.label = label;
            }
            block.notes.push_back("Kinetic table with one line per well: this column is the frame at " +
                                  plainNumber(seconds) + " s, from the \"" + timeHeader + "\" line.");
            if (usedToken) {
                block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) "
                                      "were read as non-numeric wells.");
            }
            blocks.push_back(std::move(block));
        }
    }
}

// Long lists that hold each well more than once (one line per dye, target,
// repeat or cycle): the standard reading keeps the later value of each well.
// Here each set of lines becomes its own block, named by the column that tells
// the sets apart, or by its place when no column does.
void extendRepeatedLongLists(const RawGrid& grid, const std::vector<LabelColumnRun>& runs, std::vector<DetectedBlock>& blocks)
{
    const int width = static_cast<int>(widestRow(grid));
    for (const LabelColumnRun& run : runs) {
        const int n = run.last - run.first + 1;
        std::vector<std::string> labels;
        std::map<std::string, int> multiplicity;
        int k = 1;
        for (int r = run.first; r <= run.last; ++r) {
            labels.push_back(text::toUpper(text::trimView(cellAt(grid, r, run.column))));
            // A01 and A1 are the same well.
            auto parts = matchWellLabel(labels.back());
            labels.back() = rowLetters(parts->row) + std::to_string(parts->column);
            // k is the count of the most repeated well and thus the number of sets to split into.
            // Wells that appear less often are simply missing from some of the sets.
            k = std::max(k, ++multiplicity[labels.back()]);
        }
        // A list of only a few wells repeated many times is a time course of
        // those wells, not plates; it stays as the standard rules read it.
        if (k < 2 || static_cast<int>(multiplicity.size()) < minimumRun) {
            continue;
        }
        std::vector<size_t> longs;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& b = blocks[i];
            // Takes the lists read from these same lines, with the label column at one edge of the
            // region and the readings at the other. Several can exist, one for each column of
            // readings.
            if (b.shape == "long" && b.region.r1 == run.last && (b.region.c0 == run.column || b.region.c1 == run.column)) {
                longs.push_back(i);
            }
        }
        if (longs.empty()) {
            continue;
        }
        // The key column: as many distinct values as the most repeated well,
        // and no well twice under one value.
        int keyColumn = -1;
        // The leftmost column that fits is used. With 192 lines for 96 wells and a dye column of
        // two names, k is 2, the column has two values, and no well comes twice under one of them,
        // so the dye names the sets.
        for (int c = 0; c < width && keyColumn < 0; ++c) {
            if (c == run.column) {
                continue;
            }
            if (text::trimView(cellAt(grid, run.first, c)).empty()) {
                continue;
            }
            // Distinct values, given up as soon as there are too many.
            std::unordered_map<std::string_view, int> values;
            std::vector<int> valueOf(static_cast<size_t>(n), 0);
            bool tooMany = false;
            for (int i = 0; i < n && !tooMany; ++i) {
                // The map's size before the insertion serves as the new value's number, so values
                // are numbered 0, 1, 2 in order of appearance.
                auto [it, added] = values.emplace(text::trimView(cellAt(grid, run.first + i, c)), static_cast<int>(values.size()));
                valueOf[static_cast<size_t>(i)] = it->second;
                tooMany = static_cast<int>(values.size()) > k;
            }
            if (tooMany || static_cast<int>(values.size()) != k) {
                continue;
            }
            std::unordered_set<std::string> pairs;
            bool unique = true;
            for (int i = 0; i < n && unique; ++i) {
                // The separator keeps label and number apart: without it, well A1 with value 12
                // and well A11 with value 2 would both give "A112".
                unique = pairs.insert(labels[static_cast<size_t>(i)] + "\x1f" + std::to_string(valueOf[static_cast<size_t>(i)])).second;
            }
            if (unique) {
                keyColumn = c;
            }
        }
        // The cell above the first line names the key column, so a header "Dye" makes set names
        // such as "Dye FAM".
        const std::string keyHeader = keyColumn >= 0 && run.first > 0 ? text::trim(cellAt(grid, run.first - 1, keyColumn)) : std::string();
        // Group of each line: its key value in order of appearance, else the
        // how-manyth time its well appears.
        std::vector<int> group(static_cast<size_t>(n), 0);
        std::vector<std::string> groupNames;
        {
            std::map<std::string, int> seen;
            std::map<std::string, int> occurrence;
            for (int i = 0; i < n; ++i) {
                if (keyColumn >= 0) {
                    std::string v = text::trim(cellAt(grid, run.first + i, keyColumn));
                    auto [it, added] = seen.emplace(v, static_cast<int>(seen.size()));
                    if (added) {
                        groupNames.push_back((keyHeader.empty() ? std::string() : keyHeader + " ") + v);
                    }
                    group[static_cast<size_t>(i)] = it->second;
                } else {
                    // The increment comes after the read, so the first line of a well goes to
                    // group 0 and its second to group 1. No group exceeds k - 1, because k is the
                    // highest count of a well.
                    group[static_cast<size_t>(i)] = occurrence[labels[static_cast<size_t>(i)]]++;
                }
            }
            if (keyColumn < 0) {
                for (int g = 0; g < k; ++g) {
                    groupNames.push_back("listing " + std::to_string(g + 1) + " of " + std::to_string(k));
                }
            }
        }
        std::vector<std::vector<int>> members(groupNames.size());
        for (int i = 0; i < n; ++i) {
            members[static_cast<size_t>(group[static_cast<size_t>(i)])].push_back(i);
        }
        std::vector<DetectedBlock> split;
        for (size_t li : longs) {
            const DetectedBlock& original = blocks[li];
            // One edge of the region is the label column, so the opposite edge holds the readings.
            const int valueColumn = original.region.c0 == run.column ? original.region.c1 : original.region.c0;
            if (valueColumn == keyColumn) {
                continue; // the column that names the sets is no reading
            }
            for (int g = 0; g < static_cast<int>(groupNames.size()); ++g) {
                const std::vector<int>& lineIndices = members[static_cast<size_t>(g)];
                std::vector<std::string_view> cells;
                for (int i : lineIndices) {
                    cells.push_back(cellAt(grid, run.first + i, valueColumn));
                }
                const int lines = static_cast<int>(lineIndices.size());
                const bool comma = detectDecimalComma(cells);
                DetectedBlock block;
                block.format = original.format;
                block.shape = "long";
                block.values.assign(static_cast<size_t>(wellCount(original.format)), std::nullopt);
                bool usedToken = false;
                for (int i : lineIndices) {
                    int well = 0;
                    try {
                        well = labelToIndex(labels[static_cast<size_t>(i)], original.format);
                    } catch (const Error&) {
                        continue;
                    }
                    const std::string& raw = cellAt(grid, run.first + i, valueColumn);
                    ParsedCell parsed = parseExtended(raw, comma, usedToken);
                    block.values[static_cast<size_t>(well)] = parsed.value;
                    addFlag(block, well, parsed, raw);
                }
                if (std::none_of(block.values.begin(), block.values.end(), [](const auto& v) { return v.has_value(); })) {
                    continue;
                }
                block.region = original.region;
                // The middle part counts the lines of this set, not of the whole list, so a
                // complete set is not marked down for being one of several.
                block.confidence = clamp01(0.4 + 0.25 * clamp01(static_cast<double>(lines) / wellCount(original.format)) +
                                           0.2 * filledOf(block.values));
                if (comma) {
                    block.notes.push_back(kDecimalCommaNote);
                }
                const std::string name = groupNames[static_cast<size_t>(g)];
                block.label = (original.label ? *original.label + " " : std::string()) + "(" + name + ")";
                block.notes.push_back("Repeated well labels: the list holds each well up to " + std::to_string(k) +
                                      " times; this block is " +
                                      (keyColumn >= 0 ? "the lines of " + name : name + " of each well, in order") + ".");
                if (usedToken) {
                    block.notes.push_back("Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or "
                                          "None) were read as non-numeric wells.");
                }
                // The wavelength note has to travel with the wavelength. Without it
                // extendWavelengths would take the number for one from another source and leave it
                // unjudged.
                for (const auto& note : original.notes) {
                    if (text::startsWith(note, "Label found above") || text::startsWith(note, kWavelengthNotePrefix)) {
                        block.notes.push_back(note);
                    }
                }
                block.wavelengthNm = original.wavelengthNm;
                split.push_back(std::move(block));
            }
        }
        // The originals are erased only now, since the loop above reads them through references
        // into this vector, and from the back, so that the remaining indices stay valid.
        for (auto it = longs.rbegin(); it != longs.rend(); ++it) {
            blocks.erase(blocks.begin() + static_cast<long>(*it));
        }
        for (auto& b : split) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            blocks.push_back(std::move(b));
        }
    }
}

// Frames read as spectra whose lead is a temperature (with a time column left
// of it) or a cycle number are kinetic frames.
void extendKineticTables(const RawGrid& grid, std::vector<DetectedBlock>& blocks)
{
    // Remembers for each lead column how far the search for a header has come, so a long table is
    // not searched again from the top for each of its frames.
    std::map<int, std::pair<int, int>> lastByLead; // lead column -> (last row scanned, header row)
    std::vector<size_t> order;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].shape == "spectrum") {
            order.push_back(i);
        }
    }
    // The memory above works only if frames come from top to bottom, which the block order does
    // not promise at this point.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return blocks[a].region.r0 < blocks[b].region.r0; });
    for (size_t i : order) {
        DetectedBlock& b = blocks[i];
        const int lead = b.region.c0;
        const int fr = b.region.r0;
        auto& [scanned, header] = lastByLead.try_emplace(lead, -1, -1).first->second;
        // Scans upwards over the rows added since the last frame with this lead column. A well
        // label right of the lead marks a header, and when there is none in these rows, the header
        // found earlier still holds.
        for (int r = fr - 1; r > scanned; --r) {
            if (matchWellLabel(text::trimView(cellAt(grid, r, lead + 1)))) {
                header = r;
                break;
            }
        }
        scanned = fr;
        if (header < 0) {
            continue;
        }
        const std::string leadHeader = text::trim(cellAt(grid, header, lead));
        const std::string timeHeader = lead > 0 ? text::trim(cellAt(grid, header, lead - 1)) : std::string();
        if (mentionsTemperature(leadHeader) && lead > 0) {
            // Without a readable time beside the temperature the frame stays as it was read.
            auto time = timeOfCell(cellAt(grid, fr, lead - 1), timeHeader);
            if (!time) {
                continue;
            }
            // The number taken for a wavelength is really the temperature, so it is copied before
            // the wavelength is cleared. With no wavelength left, extendWavelengths can search
            // above the table later.
            b.temperatureC = b.wavelengthNm;
            b.wavelengthNm.reset();
            b.timeSeconds = time;
            b.shape = "kinetic";
            b.region.c0 = lead - 1;
            b.notes.push_back("Frames first read as spectra are kinetic frames: the time is read from the \"" +
                              timeHeader + "\" column and the temperature from the \"" + leadHeader + "\" column.");
        } else if (text::startsWith(text::toLower(leadHeader), "cycle") ||
                   text::startsWith(text::toLower(leadHeader), "reading")) {
            // The number is the cycle or reading count, not a wavelength. It is saved for the
            // label, as in "Cycle 12", before the field is cleared, and timeSeconds stays unset
            // because a count gives no time.
            const double cycle = *b.wavelengthNm;
            const bool reading = text::startsWith(text::toLower(leadHeader), "reading");
            b.wavelengthNm.reset();
            removeWavelengthNotes(b);
            b.shape = "kinetic";
            if (!b.label) {
                b.label = (reading ? "Reading " : "Cycle ") + plainNumber(cycle);
            }
            b.notes.push_back(std::string(reading ? "Kinetic table: each reading" : "Amplification table: each cycle") +
                              " under the \"" + leadHeader + "\" column is read as a kinetic frame without a time.");
        }
    }
}

// ---- Wavelength above a block ---------------------------------------------------

bool isWordChar(char c)
{
    return text::isDigit(c) || text::isAsciiLetter(c) || c == '_';
}

// A key before a colon that names something other than a wavelength.
bool keyNamesOtherThanWavelength(std::string_view key)
{
    static constexpr std::string_view words[] = {"delay", "integration", "time", "run", "number", "no.", "serial",
                                                 "version", "test", "cycle", "id", "settl", "flash", "gain", "height"};
    // The key must already be in lower case. Apart from "id", the words match anywhere in it, so
    // the stem "settl" covers both "settle" and "settling".
    for (std::string_view w : words) {
        size_t at = key.find(w);
        while (at != std::string_view::npos) {
            // "id" only as a word of its own ("Test ID", "ID1"), not inside one.
            bool ok = w != "id" || ((at == 0 || !text::isAsciiLetter(key[at - 1])) &&
                                    (at + 2 >= key.size() || !text::isAsciiLetter(key[at + 2])));
            if (ok) {
                return true;
            }
            at = key.find(w, at + 1);
        }
    }
    return false;
}

bool followedByTimeUnit(std::string_view s, size_t pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) {
        ++pos;
    }
    for (std::string_view unit : {"msec", "ms", "sec", "s", "min"}) {
        // The unit must end there: "450 s" and "450 ms" are times, while in "450 samples" the
        // letter after the "s" rules it out.
        if (s.substr(pos, unit.size()) == unit && (pos + unit.size() >= s.size() || !isWordChar(s[pos + unit.size()]))) {
            return true;
        }
    }
    return false;
}

// Three digits in 200-1000: before "nm"; after a colon and any white space,
// not followed by a time unit and not under a key naming a delay, a time, an
// id or a run number; or in "Raw Data (450 ...)".
std::optional<WavelengthFind> wavelengthInRow(const std::string& joined)
{
    // Three patterns are tried over the whole row in order of strength, so a number with "nm" wins
    // even if a colon pattern stands before it. Positions found in the lower-case copy are used to
    // cut the quoted text from the original, so lower-casing must keep the length.
    const std::string lower = text::toLower(joined);
    const size_t n = lower.size();
    // The digits must stand alone: neither "1450" nor "A450" contains a match for 450.
    auto threeDigitsAt = [&](size_t i) {
        return i + 3 <= n && text::isDigit(lower[i]) && text::isDigit(lower[i + 1]) && text::isDigit(lower[i + 2]) &&
               (i == 0 || !isWordChar(lower[i - 1])) && (i + 3 == n || !text::isDigit(lower[i + 3]));
    };
    auto valueAt = [&](size_t i) { return (lower[i] - '0') * 100 + (lower[i + 1] - '0') * 10 + (lower[i + 2] - '0'); };
    auto inRange = [](int v) { return v >= 200 && v <= 1000; };
    for (size_t i = 0; i + 3 <= n; ++i) {
        if (!threeDigitsAt(i)) {
            continue;
        }
        size_t j = i + 3;
        if (j < n && lower[j] == ' ') {
            ++j;
        }
        // One blank at most may stand before the unit. j does not exceed n, so at the end of the
        // text compare sees an empty rest and simply fails to match.
        if (lower.compare(j, 2, "nm") == 0 && (j + 2 == n || !isWordChar(lower[j + 2])) && inRange(valueAt(i))) {
            return WavelengthFind{static_cast<double>(valueAt(i)), text::trim(joined.substr(i, j + 2 - i))};
        }
    }
    for (size_t colon = lower.find(':'); colon != std::string::npos; colon = lower.find(':', colon + 1)) {
        size_t i = colon + 1;
        while (i < n && (lower[i] == ' ' || lower[i] == '\t')) {
            ++i;
        }
        // A letter, an underscore or a decimal point directly after the digits means that they are
        // part of another value, such as "450.5" or "450ms".
        if (!threeDigitsAt(i) || (i + 3 < n && (isWordChar(lower[i + 3]) || lower[i + 3] == '.'))) {
            continue;
        }
        if (!inRange(valueAt(i)) || followedByTimeUnit(lower, i + 3)) {
            continue;
        }
        // The key is the text between the previous separator and this colon, cut to its last 40
        // characters. In "Gain: 450" it is "gain", which rules the number out, while "Filter: 450"
        // passes.
        size_t keyStart = lower.find_last_of(":,;", colon == 0 ? 0 : colon - 1);
        keyStart = keyStart == std::string::npos || colon == 0 ? 0 : keyStart + 1;
        if (colon - keyStart > 40) {
            keyStart = colon - 40;
        }
        if (keyNamesOtherThanWavelength(std::string_view(lower).substr(keyStart, colon - keyStart))) {
            continue;
        }
        return WavelengthFind{static_cast<double>(valueAt(i)), text::trim(joined.substr(keyStart, i + 3 - keyStart))};
    }
    static const std::string rawData = "raw data (";
    if (size_t at = lower.find(rawData); at != std::string::npos && threeDigitsAt(at + rawData.size()) &&
                                         inRange(valueAt(at + rawData.size()))) {
        const size_t i = at + rawData.size();
        const size_t close = lower.find(')', i);
        // The quote runs to the closing bracket when that is near, and otherwise stops after the
        // digits, so the note stays short.
        const size_t end = close != std::string::npos && close - i < 40 ? close + 1 : i + 3;
        return WavelengthFind{static_cast<double>(valueAt(i)), text::trim(joined.substr(at, end - at))};
    }
    return std::nullopt;
}

std::optional<double> wavelengthFromNote(const DetectedBlock& block)
{
    for (const auto& note : block.notes) {
        if (text::startsWith(note, kWavelengthNotePrefix)) {
            // strtod stops at the blank before "nm", so the unit does not disturb the number.
            return std::strtod(note.c_str() + kWavelengthNotePrefix.size(), nullptr);
        }
    }
    return std::nullopt;
}

void extendWavelengths(const RawGrid& grid, std::vector<DetectedBlock>& blocks)
{
    // Many blocks look back over the same rows, so the verdict on a row is kept, including the
    // verdict that it holds no wavelength.
    std::map<int, std::optional<WavelengthFind>> rowCache;
    auto rowFind = [&](int r) -> const std::optional<WavelengthFind>& {
        auto it = rowCache.find(r);
        if (it == rowCache.end()) {
            std::string joined = text::trim(grid[static_cast<size_t>(r)].joined(" "));
            it = rowCache.emplace(r, joined.empty() ? std::nullopt : wavelengthInRow(joined)).first;
        }
        return it->second;
    };
    for (auto& b : blocks) {
        // Spectra carry their own wavelengths; whole kinetic tables were judged
        // once above their first frame.
        if (b.shape == "spectrum" ||
            std::any_of(b.notes.begin(), b.notes.end(), [](const std::string& n) { return text::startsWith(n, kTimeTemperatureNote); })) {
            continue;
        }
        // If the block's wavelength is not the one named in its note, it came from a column
        // header, a section heading or the "Plate:" line, and it is left as it is.
        const std::optional<double> fromAbove = wavelengthFromNote(b);
        // Only a wavelength the standard search put there (or none) is judged.
        if (b.wavelengthNm && b.wavelengthNm != fromAbove) {
            continue;
        }
        std::optional<WavelengthFind> found;
        // Goes upwards from the line above the block, so the nearest row with a wavelength wins.
        // Blank rows count towards the limit as well.
        for (int r = b.region.r0 - 1, seen = 0; r >= 0 && seen < lookBackRows && !found; --r, ++seen) {
            found = rowFind(r);
        }
        if (found && b.wavelengthNm == found->nm) {
            continue;
        }
        if (!found && !b.wavelengthNm) {
            continue;
        }
        removeWavelengthNotes(b);
        if (found) {
            b.wavelengthNm = found->nm;
            // Written with the common prefix again, so that the note and wavelengthNm keep
            // agreeing.
            b.notes.push_back(kWavelengthNotePrefix + plainNumber(found->nm) + " nm.");
            b.notes.push_back("Wavelength read from \"" + found->text + "\" above the block.");
        } else {
            // The rejected number is quoted before the field is cleared, so the user can see what
            // was ignored and why.
            b.notes.push_back("The number " + plainNumber(*b.wavelengthNm) +
                              " above the block is not taken as a wavelength: it is a time, an id or a run number, or "
                              "lies outside 200-1000 nm.");
            b.wavelengthNm.reset();
        }
    }
}

// ---- Profiles --------------------------------------------------------------------

const ParserProfile& profileById(std::string_view id)
{
    // An unknown id ends at the last profile, "generic", so the returned reference is valid as
    // long as the list is not empty.
    for (const auto& p : parserProfiles()) {
        if (p.id == id) {
            return p;
        }
    }
    return parserProfiles().back();
}

bool containsText(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

// Case counts here, and digits and underscores belong to words: "ID1" is not found in "ID12", but
// the search goes on to later places.
bool wholeWord(const std::string& s, std::string_view word)
{
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + 1)) {
        const bool before = at == 0 || !isWordChar(s[at - 1]);
        const bool after = at + word.size() >= s.size() || !isWordChar(s[at + word.size()]);
        if (before && after) {
            return true;
        }
    }
    return false;
}

// Names the profile to use, the phrase for the user's note and the text that gave the file away.
struct ExtraSignature {
    const char* profile;
    const char* software;
    std::string sign;
};

std::optional<ExtraSignature> extraSignature(const GridText& t)
{
    // BMG writes "Test name" where the standard signature expects "Testname".
    const bool testName = containsText(t.lower, "test name");
    const int bmg = (wholeWord(t.text, "MARS") ? 1 : 0) + (testName || containsText(t.lower, "testname") ? 1 : 0) +
                    (wholeWord(t.text, "ID1") ? 1 : 0);
    const bool bmgPath = containsText(t.lower, "\\bmg\\");
    // testName counts as one sign itself, so one of the other two signs must be there as well, or
    // else the folder name in a path.
    if (testName && (bmg >= 2 || bmgPath)) {
        return ExtraSignature{"clariostar", "a BMG LABTECH (CLARIOstar, MARS) export", "Test name"};
    }
    if (containsText(t.lower, "results of photometric")) {
        return ExtraSignature{"skanit", "a SkanIt export", "Results of Photometric"};
    }
    if (containsText(t.lower, ".skax")) {
        return ExtraSignature{"skanit", "a SkanIt export", ".skax"};
    }
    // Must stand at the very start of the grid text, since the phrase is too general to count
    // anywhere else.
    if (text::startsWith(t.lower, "measurement results")) {
        return ExtraSignature{"skanit", "a SkanIt export", "Measurement results"};
    }
    if (containsText(t.lower, "xfluor")) {
        return ExtraSignature{"magellan", "a Tecan export", "XFLUOR"};
    }
    // Each of these words is common in tables, so all three are required, as whole words and with
    // this spelling.
    if (wholeWord(t.text, "Content") && wholeWord(t.text, "Sample") && wholeWord(t.text, "Cq")) {
        return ExtraSignature{"cfx", "a CFX plate view", "Content, Sample, Cq"};
    }
    if (containsText(t.lower, "tecan i-control")) {
        return ExtraSignature{"magellan", "a Tecan export", "Tecan i-control"};
    }
    if (containsText(t.lower, "sparkcontrol")) {
        return ExtraSignature{"magellan", "a Tecan export", "SparkControl"};
    }
    return std::nullopt;
}

} // namespace

bool isReaderNoReadingToken(std::string_view s)
{
    // Expects trimmed text. Sorting by length first lets ordinary cells leave without a
    // comparison, so a new word has to go under its own length.
    switch (s.size()) {
    case 4: return text::equalsIgnoreCase(s, "n.a.") || text::equalsIgnoreCase(s, "none");
    case 5: return s == "?????" || text::equalsIgnoreCase(s, "nofit");
    case 6: return text::equalsIgnoreCase(s, "missed");
    default: return false;
    }
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    // Combines two bytes into one unit, so i + 1 must still lie inside the text.
    auto unitAt = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 < bytes.size()) {
                char32_t low = unitAt(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // A high and a low surrogate make one character: D83D and DE00 give 0x10000 +
                    // 0xF400 + 0x200 = 0x1F600. The extra step of two bytes below skips the low
                    // half, which would otherwise be decoded again.
                    text::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            // A high surrogate without its partner becomes the replacement character, and the unit
            // after it is then decoded by itself, so no following text is lost.
            text::appendUtf8(out, 0xFFFD);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            text::appendUtf8(out, 0xFFFD);
        } else {
            text::appendUtf8(out, u);
        }
    }
    // An odd last byte cannot form a unit and is shown as one replacement character, not dropped
    // silently.
    if (i < bytes.size()) {
        text::appendUtf8(out, 0xFFFD);
    }
    return out;
}

std::string decodeImportText(std::string_view bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        // FF FE marks little-endian UTF-16 and FE FF big-endian. The mark is cut off before
        // decoding; otherwise it would end up in the first cell and spoil the signature tests.
        // Text without it goes to decodeText.
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            return normalizeText(decodeUtf16(bytes.substr(2), b0 == 0xFE));
        }
    }
    return decodeText(bytes);
}

RawGrid workbookGrid(SpreadsheetContents contents)
{
    // The first sheet is taken over whole, and no sheets give an empty grid. The contents are
    // moved out of the by-value parameter, so large sheets are not copied.
    RawGrid grid = contents.sheets.empty() ? RawGrid() : std::move(contents.sheets.front().grid);
    long long widest = static_cast<long long>(widestRow(grid));
    for (size_t s = 1; s < contents.sheets.size(); ++s) {
        Sheet& sheet = contents.sheets[s];
        // The two extra rows are the blank one and the title row put before each further sheet.
        const long long rows = static_cast<long long>(grid.size() + 2 + sheet.grid.size());
        // The title row has two cells, so the width is at least 2. The limit is tested on the full
        // rectangle of all rows times the widest one.
        const long long width = std::max({widest, static_cast<long long>(widestRow(sheet.grid)), 2LL});
        if (rows * width > maxGridCells) {
            // Ends the joining altogether: later sheets are left out too, even if a smaller one
            // would still fit, so the grid holds the leading sheets without a gap.
            break;
        }
        widest = width;
        // The blank row separates the sheets, so a table at the end of one does not run on into
        // the next.
        grid.emplace_back();
        grid.push_back({sheetRowTitle, sheet.name});
        grid.insert(grid.end(), std::make_move_iterator(sheet.grid.begin()),
                    std::make_move_iterator(sheet.grid.end()));
    }
    return grid;
}

std::vector<DetectedBlock> detectBlocksForImport(const RawGrid& grid)
{
    std::vector<DetectedBlock> blocks = detectBlocks(grid);
    // Labels and label runs depend on the grid alone, so they are worked out once and stay valid
    // while the rules change the blocks.
    const LabelCells labels(grid);
    const std::vector<LabelColumnRun> runs = verticalLabelRuns(grid, labels);
    // The order matters. Time and temperature tables are rebuilt before extendKineticTables
    // retypes the spectrum frames that remain, and well-row kinetics take their endpoint lists
    // away before extendRepeatedLongLists looks for lists to split. Wavelengths come last because
    // they are judged for the blocks that all the others leave.
    extendMatrices(grid, blocks);
    extendSingleFrames(grid, labels, blocks);
    extendTimeTemperatureTables(grid, labels, blocks);
    extendKineticTables(grid, blocks);
    extendNamedRowTables(grid, labels, blocks);
    extendIterationBlocks(grid, blocks);
    extendWellRowKinetics(grid, runs, blocks);
    extendRepeatedLongLists(grid, runs, blocks);
    extendWavelengths(grid, blocks);
    // Sorted by top row and then by left column. Stability matters, because stacked data sets and
    // the frames of a well-row table share the same corner and must keep the order in which they
    // were read.
    std::stable_sort(blocks.begin(), blocks.end(), [](const DetectedBlock& a, const DetectedBlock& b) {
        return a.region.r0 != b.region.r0 ? a.region.r0 < b.region.r0 : a.region.c0 < b.region.c0;
    });
    return blocks;
}

ProfiledBlocks applyParserProfileForImport(std::vector<DetectedBlock> blocks, const RawGrid& grid)
{
    // Built once and used for the selection, the extra signatures and the refinement.
    const GridText text = gridText(grid);
    const ParserProfile* profile = &selectParserProfile(text);
    std::optional<ExtraSignature> extra;
    if (profile->id == "generic") {
        extra = extraSignature(text);
        if (extra) {
            profile = &profileById(extra->profile);
        }
    }
    // The refinement runs before the bonus, so it sees the confidences as the detection left them.
    profile->refine(blocks, grid, text);
    if (profile->id != "generic") {
        for (auto& block : blocks) {
            // Capped at 1: a block at 0.9 would otherwise reach 1.05. Unrecognised files get no
            // bonus.
            block.confidence = std::min(1.0, block.confidence + profileBonus);
            if (extra) {
                block.notes.push_back("Recognised as " + std::string(extra->software) + " by the header text \"" +
                                      extra->sign + "\".");
            }
        }
    }
    // The pointer refers to an entry of the shared profile list, so the caller does not own it.
    return {profile, std::move(blocks)};
}

} // namespace kestrine
