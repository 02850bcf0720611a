#pragma once
// The one way a block of readings is made: each detector and rule says which
// cell is which well's reading and how the block was recognised; the builder
// votes on the decimal comma, reads every cell, records the flags, writes the
// shared notes and works out the confidence.

#include "import/detect/CellGrid.h"
#include "model/ImportRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrine::detect {

inline constexpr const char* decimalCommaNote = "Decimal comma detected in this block.";
inline constexpr const char* mixedSeparatorsNote =
    "Decimal commas and decimal points are mixed in this block: each cell was read with the separator it writes.";
inline constexpr const char* readerWordsNote =
    "Reader words for a missing reading (such as MISSED, ?????, NoFit, n.a. or None) were read as non-numeric wells.";
inline constexpr const char* bareIslandNote =
    "Detected as a bare numeric island: no row/column labels were found, so this is a lower-confidence guess.";
inline constexpr const char* manualRegionNote = "Manually selected region — the automatic detector was overridden.";
inline constexpr std::string_view wavelengthAboveNotePrefix = "Wavelength found above the block: ";
inline constexpr const char* timesAsSecondsNote = "Times written as h:mm:ss were read as seconds.";

bool hasNote(const DetectedBlock& block, std::string_view note);

/// What told the detector that a block is a plate.
enum class Anchor {
    Labels, ///< row letters and column numbers, or a well label for each reading
    Title,  ///< a title line the reader writes above every read, no labels
    None,   ///< a bare rectangle of numbers
    Hand,   ///< a region the user chose
};

/// The evidence behind a block, each part between 0 and 1.
struct Evidence {
    Anchor anchor = Anchor::Labels;
    double found = 1;    ///< share of the plate's rows the labels reached
    double intact = 1;   ///< 1, or less when the walk bridged a gap in the labels
    double coverage = 1; ///< share of the plate's wells the labels name
};

/// How far a block can be trusted, from 0 to 1, with `filled` the share of
/// wells holding a reading. Labelled blocks score
///     labelWeight × found × intact + coverageWeight × coverage + filledWeight × filled,
/// at most 0.85; a titled block scores from 0.6 up to 0.85 as it fills; a bare
/// island at most 0.5, so that it is always offered for checking; the user's
/// own region 1. See the weights in BlockBuilder.cpp.
double blockConfidence(const Evidence& evidence, double filled);

class BlockBuilder {
public:
    BlockBuilder(const CellGrid& cells, PlateFormat format, std::string shape);

    /// The cell at (row, column) holds the reading of `well`. A well placed
    /// twice keeps the later reading; the flags of both stay.
    BlockBuilder& place(int well, int row, int column);
    /// Counts the reader's own words for a missing reading ("MISSED") as
    /// non-numeric wells with a note, as the real-world rules do.
    BlockBuilder& acceptReaderWords();
    /// Reads a time label ("0:27:31", Gen5's "t at Max V" and "Lagtime")
    /// as its seconds, with a note.
    BlockBuilder& acceptTimes();
    /// Reads every cell under the decimal point, without a vote.
    BlockBuilder& pointOnly();
    /// A note of the rule, written after the decimal-comma note.
    BlockBuilder& note(std::string text);

    /// The block: values, flags, the notes (decimal comma, the rule's own,
    /// reader words) and the confidence. The region and the rest are the
    /// caller's.
    DetectedBlock build(const Evidence& evidence);
    /// The decimal-comma decision of the last build.
    bool decimalComma() const { return comma_; }
    size_t placed() const { return cells_.size(); }

private:
    struct Placement {
        int well;
        int row;
        int column;
    };
    const CellGrid& grid_;
    PlateFormat format_;
    std::string shape_;
    std::vector<Placement> cells_;
    std::vector<std::string> notes_;
    bool readerWords_ = false;
    bool times_ = false;
    bool vote_ = true;
    bool comma_ = false;
};

} // namespace kestrine::detect
