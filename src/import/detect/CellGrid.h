#pragma once
// The raw table with every cell classified once: blank, number, flag word,
// reader word, well label, time label or other text, each with what it reads
// as. Every detector and rule reads cells through it, so a cell is trimmed
// and parsed one time however many rules look at it. Summed-area tables make
// counts over any rectangle O(1), which keeps the island search and the
// value-column tests linear in the table's size.

#include "import/CellValue.h"
#include "model/ImportRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// Row index (A = 0) and column number (from 1) of a well label as the
/// detectors accept it: one letter A to P, then 1 to 24 with an optional
/// leading zero below 10, any case. The text must already be trimmed.
struct WellLabelParts {
    int row = 0;
    int column = 0;
};
std::optional<WellLabelParts> matchWellLabel(std::string_view trimmed);

namespace detect {

enum class CellKind : uint8_t {
    Blank,
    Number,     ///< a reading under the decimal point
    FlagWord,   ///< "OVER", "N/A", "> 3", ...: a well without a reading
    ReaderWord, ///< a reader's own word for a missing reading ("MISSED", "NoFit")
    WellLabel,  ///< "A1", "p24", "B05"
    TimeLabel,  ///< "0:30", "1:00:00", "30 s", "Time 45"
    Text,
};

class CellGrid {
public:
    explicit CellGrid(const RawGrid& grid);

    int rows() const { return rows_; }
    int width() const { return width_; }
    const RawGrid& grid() const { return grid_; }
    /// The cell's text as found, "" outside the table.
    const std::string& text(long long r, long long c) const { return cellAt(grid_, r, c); }
    std::string_view trimmed(long long r, long long c) const;

    CellKind kind(int r, int c) const;
    bool isBlank(int r, int c) const { return (bits(r, c) & Blank) != 0; }
    /// Blank, a flag word or a number: a cell that may stand in a block of
    /// readings by the standard rules.
    bool isValue(int r, int c) const { return (bits(r, c) & Value) != 0; }
    /// A value cell or a reader word: what the real-world rules accept.
    bool isReading(int r, int c) const { return (bits(r, c) & (Value | ReaderWordBit)) != 0; }
    bool isReaderWord(int r, int c) const { return (bits(r, c) & ReaderWordBit) != 0; }
    bool isNumber(int r, int c) const { return (bits(r, c) & Numeric) != 0; }
    bool isWellLabel(int r, int c) const { return (bits(r, c) & Label) != 0; }

    /// The number a cell reads as under the decimal point.
    std::optional<double> number(int r, int c) const;
    /// The seconds of a time label.
    std::optional<double> seconds(int r, int c) const;
    std::optional<WellLabelParts> wellLabel(int r, int c) const;
    /// The cell read as a well's reading; the same as parseCellValue of its
    /// text with the block's decimal-comma decision.
    ParsedCell reading(int r, int c, bool decimalComma) const;

    /// Numeric cells in the whole table.
    long long numericCells() const { return numericCells_; }
    /// Whether row r holds a well label.
    bool rowHasLabel(int r) const { return labelRows_[static_cast<size_t>(r)] != 0; }

    /// Builds the tables behind the counts below, once. Searches that need
    /// the counts call it when they get that far: on most sheets none does,
    /// and a sparse sheet of millions of blank cells is spared the tables.
    void prepareCounts() const;
    // Counts over the inclusive rectangle, clipped to the table (after
    // prepareCounts). Cells outside the table are blank value cells.
    long long nonBlankIn(int r0, int r1, int c0, int c1) const { return sum(tables_.nonBlank, r0, r1, c0, c1); }
    long long valueIn(int r0, int r1, int c0, int c1) const;
    long long numericIn(int r0, int r1, int c0, int c1) const { return sum(tables_.numeric, r0, r1, c0, c1); }

private:
    enum Bits : uint8_t {
        Blank = 1,
        Value = 2,
        Numeric = 4,
        Label = 8,
        ReaderWordBit = 16,
        Time = 32,
        Flag = 64,
    };
    struct Classified {
        uint8_t bits = Blank | Value;
        double value = 0; // by kind: the number, the seconds, the flag, or row * 100 + column
    };
    static Classified classify(std::string_view trimmed);

    uint8_t bits(int r, int c) const
    {
        if (r < 0 || c < 0 || r >= rows_ || c >= width_) {
            return Blank | Value;
        }
        return bits_[at(r, c)];
    }
    // The classified value of a stored cell, NaN past a row's stored cells.
    double valueAt(int r, int c) const;
    size_t at(int r, int c) const
    {
        return static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(c);
    }

    // Summed-area tables of the non-blank, value and numeric cells; the
    // numeric one only where the island search can run.
    struct Tables {
        std::vector<int32_t> nonBlank;
        std::vector<int32_t> value;
        std::vector<int32_t> numeric;
    };
    Tables buildTables(bool withNumeric) const;
    long long clippedArea(int r0, int r1, int c0, int c1) const;
    long long sum(const std::vector<int32_t>& table, int r0, int r1, int c0, int c1) const;

    const RawGrid& grid_;
    int rows_;
    int width_;
    std::vector<uint8_t> bits_;
    std::vector<size_t> storedStart_; // per row, its first stored cell's place in values_
    std::vector<double> values_;      // one per stored cell
    std::vector<uint8_t> labelRows_;
    long long numericCells_ = 0;
    mutable Tables tables_;
    mutable bool tablesBuilt_ = false;
};

} // namespace detect
} // namespace kestrine
