#pragma once
// Reading one cell of a plate-reader export: a number, or a flagged absence
// of a reading (saturated, underflow, non-numeric); the decimal-comma vote of
// a block; and the time labels written beside kinetic frames. Every function
// here is pure and runs for every cell several times, so the matchers are
// hand-written scanners over the text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

struct CellParseOptions {
    bool decimalComma = false;
};

/// One parsed cell: a value, or none with the flag kind that says why.
struct ParsedCell {
    std::optional<double> value;
    std::optional<std::string> flagKind; // "saturated", "underflow" or "nonNumeric"
    bool operator==(const ParsedCell&) const = default;
};

/// How a cell reads before any number conversion: the flag tokens and the
/// "> 3" / "< 0.01" forms decide it outright; otherwise it is a number
/// candidate. Exposed for the detectors, which classify every cell once.
enum class TokenKind { Saturated, Underflow, NonNumeric, Candidate };
TokenKind classifyToken(std::string_view trimmed);

ParsedCell parseCellValue(std::string_view text, CellParseOptions options = {});
/// The number grammar alone, on trimmed text.
std::optional<double> parseNumberText(std::string_view trimmed, CellParseOptions options = {});
/// Whether a cell may belong to a block of readings: blank, a flag token or
/// a number.
bool isValueCell(std::string_view text, CellParseOptions options = {});
/// Whether the comma is the decimal separator of a block of cells.
bool detectDecimalComma(const std::vector<std::string_view>& cells);
bool detectDecimalComma(const std::vector<std::string>& cells);
/// Words readers write for a well without a reading, beyond the standard
/// token sets: MISSED, ?????, NoFit, n.a., None, SoftMax Pro's Path? and Range? (any
/// case), on trimmed text. They read as non-numeric wells.
bool isReaderNoReadingToken(std::string_view trimmed);
/// Seconds of a time label ("0:30", "1:00:00", "30 s", "Time 45"), or none.
std::optional<double> parseTimeLabel(std::string_view text);

} // namespace kestrine
